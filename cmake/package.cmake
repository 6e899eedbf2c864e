# `package`: <tool>-<version>-win32.zip, what a conduit author ships to
# installer authors. It holds the exe (stripped, and signed when a
# certificate is given), the README's part for installer authors with its
# picture, the example installers' sources with the conduit's defines for
# them, and SHA256SUMS over all of them. The same commit gives
# the same zip: fixed file times (SOURCE_DATE_EPOCH, else the last commit's
# time) and a fixed order.
set(TARNSET_SIGNING_PKCS12 "" CACHE FILEPATH
    "A PKCS#12 file with the code-signing certificate and its key; empty: the exe is not signed")
set(TARNSET_SIGNING_PASSWORD_FILE "" CACHE FILEPATH "A file whose first line is the PKCS#12 file's password")
if(TARNSET_SIGNING_PKCS12)
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
    if(NOT EXISTS "${TARNSET_SIGNING_PKCS12}")
        message(FATAL_ERROR "TARNSET_SIGNING_PKCS12: no such file: ${TARNSET_SIGNING_PKCS12}")
    endif()
    if(TARNSET_SIGNING_PASSWORD_FILE AND NOT EXISTS "${TARNSET_SIGNING_PASSWORD_FILE}")
        message(FATAL_ERROR "TARNSET_SIGNING_PASSWORD_FILE: no such file: ${TARNSET_SIGNING_PASSWORD_FILE}")
    endif()
endif()

find_program(ZIP zip)

set(TARNSET_PACKAGE_NAME ${CONDUIT_TOOL}-${PROJECT_VERSION}-win32)
set(TARNSET_PACKAGE ${PROJECT_BINARY_DIR}/${TARNSET_PACKAGE_NAME}.zip)
set(package_settings ${PROJECT_BINARY_DIR}/package-settings.cmake)
# Written as CMake quoted arguments, so that any printable value survives.
function(tarnset_package_setting variable value)
    foreach(special "\\" "\"" "$")
        string(REPLACE "${special}" "\\${special}" value "${value}")
    endforeach()
    file(APPEND ${package_settings} "set(${variable} \"${value}\")\n")
endfunction()
file(WRITE ${package_settings} "# What make_package.cmake needs, from the configure step.\n")
tarnset_package_setting(PACKAGE_NAME "${TARNSET_PACKAGE_NAME}")
tarnset_package_setting(PACKAGE "${TARNSET_PACKAGE}")
tarnset_package_setting(STAGING "${PROJECT_BINARY_DIR}/package")
tarnset_package_setting(STRIP "${CMAKE_STRIP}")
tarnset_package_setting(ZIP "${ZIP}")
tarnset_package_setting(SOURCE_DIR "${PROJECT_SOURCE_DIR}")
tarnset_package_setting(EXAMPLES "${TARNSET_EXAMPLE_SOURCES};${TARNSET_CONDUIT_NSH};${TARNSET_CONDUIT_WXI}")
tarnset_package_setting(CONDUIT_NAME "${CONDUIT_NAME}")
tarnset_package_setting(OSSLSIGNCODE "${OSSLSIGNCODE}")
tarnset_package_setting(SIGNING_PKCS12 "${TARNSET_SIGNING_PKCS12}")
tarnset_package_setting(SIGNING_PASSWORD_FILE "${TARNSET_SIGNING_PASSWORD_FILE}")
add_custom_command(OUTPUT ${TARNSET_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${package_settings} -DEXE=$<TARGET_FILE:tarnset> -P ${PROJECT_SOURCE_DIR}/cmake/make_package.cmake
    DEPENDS tarnset ${package_settings} ${PROJECT_SOURCE_DIR}/cmake/make_package.cmake
        ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/warning-box.png ${TARNSET_EXAMPLE_SOURCES}
        ${TARNSET_CONDUIT_NSH} ${TARNSET_CONDUIT_WXI}
    COMMENT "Packaging ${TARNSET_PACKAGE_NAME}.zip"
    VERBATIM)
add_custom_target(package DEPENDS ${TARNSET_PACKAGE})
