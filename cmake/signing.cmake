# The code-signing certificate, if any: with one, the package's exe and the
# example installers' setups, their uninstallers and the MSI packages are
# signed with osslsigncode (see sign.cmake), each as it is written.
# TARNSET_SIGN is then the command that signs a file, named after it, in
# place, TARNSET_SIGNING_SETTINGS its settings and TARNSET_SIGNING_DEPENDS
# what a signed file depends on; all empty without a certificate.

set(TARNSET_SIGNING_PKCS12 "" CACHE FILEPATH
    "A PKCS#12 file with the code-signing certificate and its key; empty: nothing is signed")
set(TARNSET_SIGNING_PASSWORD_FILE "" CACHE FILEPATH "A file whose first line is the PKCS#12 file's password")
set(TARNSET_SIGNING_TIMESTAMP_URL "" CACHE STRING
    "An RFC 3161 time-stamp server's URL for the signatures; empty: no time stamp (a signature then verifies only while the certificate is valid)")
set(TARNSET_SIGN "")
set(TARNSET_SIGNING_SETTINGS "")
set(TARNSET_SIGNING_DEPENDS "")
if(TARNSET_SIGNING_PKCS12)
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
    if(NOT EXISTS "${TARNSET_SIGNING_PKCS12}")
        message(FATAL_ERROR "TARNSET_SIGNING_PKCS12: no such file: ${TARNSET_SIGNING_PKCS12}")
    endif()
    if(TARNSET_SIGNING_PASSWORD_FILE AND NOT EXISTS "${TARNSET_SIGNING_PASSWORD_FILE}")
        message(FATAL_ERROR "TARNSET_SIGNING_PASSWORD_FILE: no such file: ${TARNSET_SIGNING_PASSWORD_FILE}")
    endif()
elseif(TARNSET_SIGNING_TIMESTAMP_URL)
    message(FATAL_ERROR "TARNSET_SIGNING_TIMESTAMP_URL is set, but there is no signature to time-stamp: set TARNSET_SIGNING_PKCS12 too")
endif()

# Writes `set(VARIABLE "VALUE")` to a settings file, as a CMake quoted
# argument, so that any printable value survives.
function(tarnset_write_setting file variable value)
    foreach(special "\\" "\"" "$")
        string(REPLACE "${special}" "\\${special}" value "${value}")
    endforeach()
    file(APPEND ${file} "set(${variable} \"${value}\")\n")
endfunction()

if(TARNSET_SIGNING_PKCS12)
    set(settings ${PROJECT_BINARY_DIR}/signing-settings.cmake)
    file(WRITE ${settings} "# What sign.cmake needs, from the configure step.\n")
    tarnset_write_setting(${settings} SOURCE_DIR "${PROJECT_SOURCE_DIR}")
    tarnset_write_setting(${settings} CONDUIT_NAME "${CONDUIT_NAME}")
    tarnset_write_setting(${settings} OSSLSIGNCODE "${OSSLSIGNCODE}")
    tarnset_write_setting(${settings} SIGNING_PKCS12 "${TARNSET_SIGNING_PKCS12}")
    tarnset_write_setting(${settings} SIGNING_PASSWORD_FILE "${TARNSET_SIGNING_PASSWORD_FILE}")
    tarnset_write_setting(${settings} SIGNING_TIMESTAMP_URL "${TARNSET_SIGNING_TIMESTAMP_URL}")
    set(TARNSET_SIGNING_SETTINGS ${settings})
    set(TARNSET_SIGN ${CMAKE_COMMAND} -DSETTINGS=${settings} -P ${PROJECT_SOURCE_DIR}/cmake/sign.cmake)
    set(TARNSET_SIGNING_DEPENDS ${settings} ${PROJECT_SOURCE_DIR}/cmake/sign.cmake)
endif()
