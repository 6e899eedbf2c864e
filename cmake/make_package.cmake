# Makes the package (see package.cmake):
#   cmake -DSETTINGS=<package-settings.cmake> -DEXE=<the exe> -P make_package.cmake
cmake_minimum_required(VERSION 3.25)
include(${SETTINGS})

# package_epoch: the date every file of the zip carries; sign: the exe's
# signature.
include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)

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
# The kit, stripped as the exe is, and the simulated libraries it copies
# into each HotSync install it makes.
file(MAKE_DIRECTORY ${folder}/kit)
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
    ${OBJCOPY} --strip-all --long-section-names disable ${KIT_FOLDER}/setup-check.exe ${folder}/kit/setup-check.exe)
file(GLOB kit_libraries ${KIT_FOLDER}/*.dll)
list(LENGTH kit_libraries count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "the kit needs the two simulated libraries in ${KIT_FOLDER}, not: ${kit_libraries}")
endif()
foreach(library ${kit_libraries})
    file(COPY ${library} DESTINATION ${folder}/kit)
endforeach()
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
