# Writes conduit.wxi, the conduit's defines for the WiX example, from the
# values tarnset_read_conduit made (CONDUIT_*), with Windows Installer's
# escaping:
#   tarnset_write_conduit_wxi(TEMPLATE OUTPUT)
# A WiX define holds its value as written: neither XML entities nor WiX
# variables are read in it (and `?>`, which would end it, never gets here).

# The text of a value in a formatted field of Windows Installer (a registry
# key, a property a custom action sets, a message), where `[` and `]` name a
# property and `{` and `}` group one: each is written [\c].
function(tarnset_formatted_text value result)
    string(REGEX REPLACE "([][{}])" "[\\\\\\1]" value "${value}")
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

function(tarnset_write_conduit_wxi template output)
    foreach(variable CONDUIT_NAME CONDUIT_FILE_NAME CONDUIT_LOG_FILE)
        tarnset_formatted_text("${${variable}}" ${variable}_FORMATTED)
    endforeach()
    configure_file("${template}" "${output}" @ONLY)
endfunction()
