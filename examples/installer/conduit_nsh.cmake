# Writes conduit.nsh, the conduit's defines for the NSIS example, from the
# values tarnset_read_conduit made (CONDUIT_*), with NSIS's escaping:
#   tarnset_write_conduit_nsh(TEMPLATE OUTPUT)

# The text of an NSIS string for a value, between double quotes. The three
# quote characters would end it: each is escaped. A `$` is doubled in what
# the setup reads when it runs (RUN), and left alone in what makensis reads
# itself (BUILD: File, OutFile, VIAddVersionKey), which never halves it.
# (`${` and `$\`, which no escaping carries through a script, never get here.)
function(tarnset_nsis_string when value result)
    if(when STREQUAL "RUN")
        string(REPLACE "$" "$$" value "${value}")
    endif()
    foreach(quote "\"" "'" "`")
        string(REPLACE "${quote}" "$\\${quote}" value "${value}")
    endforeach()
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

function(tarnset_write_conduit_nsh template output)
    foreach(variable CONDUIT_NAME CONDUIT_PUBLISHER CONDUIT_FILE_NAME CONDUIT_DLL CONDUIT_TOOL
            CONDUIT_UNINSTALLER CONDUIT_SETUP_LOG CONDUIT_UNINSTALL_LOG CONDUIT_NSIS_LONGEST_FILE)
        tarnset_nsis_string(RUN "${${variable}}" ${variable}_RUN)
    endforeach()
    foreach(variable CONDUIT_NAME CONDUIT_PUBLISHER CONDUIT_FILE_NAME CONDUIT_DLL)
        tarnset_nsis_string(BUILD "${${variable}}" ${variable}_BUILD)
    endforeach()
    # Captions and labels read `&` as the mark of a shortcut key: Name takes
    # the name a second time, with it doubled, for them.
    string(REPLACE "&" "&&" CONDUIT_NAME_DA_RUN "${CONDUIT_NAME_RUN}")
    configure_file("${template}" "${output}" @ONLY)
endfunction()
