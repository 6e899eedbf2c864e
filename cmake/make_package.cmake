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

# Signs the exe in place. Without a time stamp the signature carries the
# package's date as its signing time, and an RSA signature is the same for the
# same exe and key: the same zip again. A time stamp is the server's own
# answer, another one each time, but keeps the signature valid after the
# certificate expires.
function(sign exe epoch)
    set(options -h sha256 -n "${CONDUIT_NAME}")
    if(SIGNING_PASSWORD_FILE)
        list(APPEND options -readpass ${SIGNING_PASSWORD_FILE})
    endif()
    if(SIGNING_TIMESTAMP_URL)
        list(APPEND options -ts ${SIGNING_TIMESTAMP_URL})
    else()
        list(APPEND options -time ${epoch})
    endif()
    execute_process(COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${SIGNING_PKCS12} ${options} -in ${exe} -out ${exe}.signed
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        get_filename_component(name ${exe} NAME)
        message(FATAL_ERROR "osslsigncode could not sign ${name} with ${SIGNING_PKCS12}")
    endif()
    file(RENAME ${exe}.signed ${exe})
endfunction()

get_filename_component(exe_name ${EXE} NAME)
set(folder ${STAGING}/${PACKAGE_NAME})
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${folder}/examples)
package_epoch(epoch)

# The exe without its symbols and the compiler runtime's debugging sections,
# which name folders of the machine that built the runtime; without a time
# stamp, as the linker left it (objcopy writes SOURCE_DATE_EPOCH, else the
# time of day); and without the string table that GNU tools keep for section
# names longer than 8 characters (.eh_frame), which the PE format has no place
# for in an image. Without it the file ends where its last section does, at a
# multiple of 8 bytes, where a signature starts: signing adds nothing but the
# signature, and removing it gives back this exe to the byte.
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
    ${OBJCOPY} --strip-all --long-section-names disable ${EXE} ${folder}/${exe_name})
# The signature comes last: nothing may change the exe after it.
if(SIGNING_PKCS12)
    sign(${folder}/${exe_name} ${epoch})
endif()
file(COPY_FILE ${GUIDE} ${folder}/README-installer-authors.md)
foreach(example ${EXAMPLES})
    file(COPY ${example} DESTINATION ${folder}/examples)
endforeach()

# Every file with the same permissions, whatever the umask and the checkout:
# a script (a file that starts with #!, 23 21 in hex) can be run, nothing
# else, and all are listed in one order.
file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*)
list(SORT files)
set(sums "")
foreach(file ${files})
    file(READ ${folder}/${file} start LIMIT 2 HEX)
    if(start STREQUAL "2321")
        file(CHMOD ${folder}/${file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD ${folder}/${file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    file(SHA256 ${folder}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE ${folder}/SHA256SUMS "${sums}")
file(CHMOD ${folder}/SHA256SUMS FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Every file carries the one date. Zip keeps local times: made in UTC, they
# read the same everywhere; -X leaves out the owner and the access and change
# times, which differ from one machine to the next (the Unix modes stay).
if(NOT ZIP)
    message(FATAL_ERROR "the package needs zip (Debian: apt-get install zip)")
endif()
list(TRANSFORM files PREPEND ${PACKAGE_NAME}/)
list(PREPEND files ${PACKAGE_NAME}/SHA256SUMS)
run(touch -d @${epoch} ${files} WORKING_DIRECTORY ${STAGING})
set(ENV{TZ} UTC)
file(REMOVE ${PACKAGE})
run(${ZIP} -X -q ${PACKAGE} ${files} WORKING_DIRECTORY ${STAGING})
