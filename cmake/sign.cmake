# Authenticode signatures with osslsigncode. Included, it gives
# package_epoch and sign; run, it signs one file (an exe or an MSI package)
# in place with the build's certificate (signing.cmake writes SETTINGS):
#   cmake -DSETTINGS=<signing-settings.cmake> -P sign.cmake FILE

# The release's date: SOURCE_DATE_EPOCH if given, else the time of the last
# commit, else the zip format's first day.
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

# Signs the file in place. Without a time stamp the signature carries the
# release's date as its signing time, and an RSA signature is the same for
# the same file and key: the same bytes again. A time stamp is the server's
# own answer, another one each time, but keeps the signature valid after the
# certificate expires.
function(sign file epoch)
    set(options -h sha256 -n "${CONDUIT_NAME}")
    if(SIGNING_PASSWORD_FILE)
        list(APPEND options -readpass ${SIGNING_PASSWORD_FILE})
    endif()
    if(SIGNING_TIMESTAMP_URL)
        list(APPEND options -ts ${SIGNING_TIMESTAMP_URL})
    else()
        list(APPEND options -time ${epoch})
    endif()
    file(REMOVE ${file}.signed)
    execute_process(COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${SIGNING_PKCS12} ${options} -in ${file} -out ${file}.signed
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        get_filename_component(name ${file} NAME)
        message(FATAL_ERROR "osslsigncode could not sign ${name} with ${SIGNING_PKCS12}")
    endif()
    file(RENAME ${file}.signed ${file})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    include(${SETTINGS})
    math(EXPR last "${CMAKE_ARGC} - 1")
    package_epoch(epoch)
    sign("${CMAKE_ARGV${last}}" ${epoch})
endif()
