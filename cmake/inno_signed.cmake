# Runs ISCC for a setup signed with the build's certificate, uninstaller
# included (see SIGNED_UNINSTALLER_DIR in setup.iss):
#   cmake -DSETTINGS=<signing-settings.cmake> -DSIGNED=<folder> -DSETUP=<setup.exe> -P inno_signed.cmake ISCC...
# ISCC... is the compiler's command, with /DSIGNED_UNINSTALLER_DIR=<SIGNED>.
# ISCC runs under Wine, and cannot wait for osslsigncode, a Linux program,
# as its SignTool: its first run writes the uninstaller into SIGNED and
# stops, that uninstaller is signed, and the second run carries it; the
# setup it writes is signed after it.
include(${SETTINGS})
include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)

set(iscc "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    if(found)
        list(APPEND iscc "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL CMAKE_CURRENT_LIST_FILE)
        set(found TRUE)
    endif()
endforeach()

# A fresh folder: the uninstaller is signed anew with the setup.
file(REMOVE_RECURSE ${SIGNED})
file(MAKE_DIRECTORY ${SIGNED})
execute_process(COMMAND ${iscc} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
file(GLOB uninstallers ${SIGNED}/uninst-*.e32)
list(LENGTH uninstallers count)
if(status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "ISCC left ${count} uninstallers to sign in ${SIGNED} (status ${status}):\n${output}")
endif()
package_epoch(epoch)
sign(${uninstallers} ${epoch})
execute_process(COMMAND ${iscc} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ISCC failed (${status}) with the signed uninstaller")
endif()
sign(${SETUP} ${epoch})
