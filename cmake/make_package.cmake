# Makes the package (see package.cmake):
#   cmake -DSETTINGS=<package-settings.cmake> -DEXE=<the exe> -P make_package.cmake
cmake_minimum_required(VERSION 3.25)
include(${SETTINGS})

# The date every file of the zip carries: SOURCE_DATE_EPOCH if given, else the
# time of the last commit, else the zip format's first day.
function(package_epoch result)
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(epoch STREQUAL "")
        execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR epoch STREQUAL "")
            set(epoch 315532800)
        endif()
    endif()
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()

# The README from "## For installer authors" up to the next part.
function(installer_authors_part output)
    file(READ ${SOURCE_DIR}/README.md readme)
    string(FIND "${readme}" "## For installer authors\n" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "README.md has no part \"## For installer authors\"")
    endif()
    string(SUBSTRING "${readme}" ${start} -1 part)
    string(FIND "${part}" "\n## " end)
    if(NOT end EQUAL -1)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${part}" 0 ${end} part)
    endif()
    file(WRITE ${output} "${part}")
endfunction()

# Runs a command, in WORKING_DIRECTORY if given, and stops if it fails.
function(run)
    cmake_parse_arguments(PARSE_ARGV 0 run "" WORKING_DIRECTORY "")
    set(command ${run_UNPARSED_ARGUMENTS})
    set(folder)
    if(run_WORKING_DIRECTORY)
        set(folder WORKING_DIRECTORY ${run_WORKING_DIRECTORY})
    endif()
    execute_process(COMMAND ${command} ${folder} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN command " " command)
        message(FATAL_ERROR "failed (${status}): ${command}")
    endif()
endfunction()

get_filename_component(exe_name ${EXE} NAME)
set(folder ${STAGING}/${PACKAGE_NAME})
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${folder}/examples)

# The exe without its symbols and the compiler runtime's debugging sections,
# which name folders of the machine that built the runtime.
run(${STRIP} --strip-all -o ${folder}/${exe_name} ${EXE})
# The signature comes last: nothing may change the exe after it.
if(SIGNING_PKCS12)
    set(password)
    if(SIGNING_PASSWORD_FILE)
        set(password -readpass ${SIGNING_PASSWORD_FILE})
    endif()
    execute_process(COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${SIGNING_PKCS12} ${password} -h sha256
        -n "${CONDUIT_NAME}" -in ${folder}/${exe_name} -out ${folder}/${exe_name}.signed RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "osslsigncode could not sign ${exe_name} with ${SIGNING_PKCS12}")
    endif()
    file(RENAME ${folder}/${exe_name}.signed ${folder}/${exe_name})
endif()
installer_authors_part(${folder}/README-installer-authors.md)
# The part shows the warning box from there.
file(COPY ${SOURCE_DIR}/docs/warning-box.png DESTINATION ${folder}/docs)
foreach(example ${EXAMPLES})
    file(COPY ${example} DESTINATION ${folder}/examples)
endforeach()

# Every file with the same permissions, whatever the umask, and listed in
# one order.
file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*)
list(SORT files)
set(sums "")
foreach(file ${files})
    file(CHMOD ${folder}/${file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(SHA256 ${folder}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE ${folder}/SHA256SUMS "${sums}")
file(CHMOD ${folder}/SHA256SUMS FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Every file carries the one date. Zip keeps local times: made in UTC, they
# read the same everywhere; -X leaves out the owner and the access and change
# times, which differ from one machine to the next.
if(NOT ZIP)
    message(FATAL_ERROR "the package needs zip (Debian: apt-get install zip)")
endif()
package_epoch(epoch)
list(TRANSFORM files PREPEND ${PACKAGE_NAME}/)
list(PREPEND files ${PACKAGE_NAME}/SHA256SUMS)
run(touch -d @${epoch} ${files} WORKING_DIRECTORY ${STAGING})
set(ENV{TZ} UTC)
file(REMOVE ${PACKAGE})
run(${ZIP} -X -q ${PACKAGE} ${files} WORKING_DIRECTORY ${STAGING})
