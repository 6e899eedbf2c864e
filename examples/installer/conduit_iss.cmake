# Writes conduit.iss, the conduit's defines for the Inno Setup example, from
# the values tarnset_read_conduit made (CONDUIT_*), with Inno's escaping:
#   tarnset_write_conduit_iss(TEMPLATE OUTPUT)

# The text of an ISPP string for a value, between double quotes, which it
# doubles. SECTION: the value reaches a section, where `{` starts a constant
# and `{{` is one brace. CODE: it reaches a [Code] string, between single
# quotes, which it doubles. PLAIN: read by the compiler itself (Source,
# OutputBaseFilename).
function(tarnset_iss_string where value result)
    if(where STREQUAL "SECTION")
        string(REPLACE "{" "{{" value "${value}")
    elseif(where STREQUAL "CODE")
        string(REPLACE "'" "''" value "${value}")
    endif()
    string(REPLACE "\"" "\"\"" value "${value}")
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

function(tarnset_write_conduit_iss template output)
    # The tool's name is plain (letters, digits, '.', '_', '-'): as it is.
    foreach(variable CONDUIT_NAME CONDUIT_PUBLISHER CONDUIT_FILE_NAME CONDUIT_DLL)
        tarnset_iss_string(SECTION "${${variable}}" ${variable}_SECTION)
    endforeach()
    foreach(variable CONDUIT_FILE_NAME CONDUIT_DLL CONDUIT_INNO_LONGEST_FILE)
        tarnset_iss_string(CODE "${${variable}}" ${variable}_CODE)
    endforeach()
    tarnset_iss_string(PLAIN "${CONDUIT_DLL}" CONDUIT_DLL_PLAIN)
    tarnset_iss_string(PLAIN "${CONDUIT_FILE_NAME}" CONDUIT_FILE_NAME_PLAIN)
    configure_file("${template}" "${output}" @ONLY)
endfunction()
