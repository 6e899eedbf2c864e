# The guide for installer authors is one template, rendered twice: for the
# package, which has no README beside it, and for the repository, whose
# README already gives the usage and the exit statuses. A part meant for one
# of them only stands between a line "<!-- package -->" or "<!-- repository -->"
# and a line "<!-- /package -->" or "<!-- /repository -->"; the rendering for
# the other drops it, and neither keeps the marker lines.

# Drops every part for `other`, keeps every part for `kept` without its
# markers, and stops the configure step at a part left open or never opened.
function(tarnset_guide_keep_parts text kept other template variable)
    foreach(marker "\n<!-- ${kept} -->\n" "\n<!-- /${kept} -->\n")
        string(REPLACE "${marker}" "\n" text "${text}")
    endforeach()
    set(open "\n<!-- ${other} -->\n")
    set(close "\n<!-- /${other} -->\n")
    string(LENGTH "${close}" close_length)
    string(FIND "${text}" "${open}" start)
    string(FIND "${text}" "${close}" end)
    while(NOT start EQUAL -1 OR NOT end EQUAL -1)
        if(start EQUAL -1 OR end LESS start)
            message(FATAL_ERROR "${template}: a part for the ${other} that is not opened and closed")
        endif()
        math(EXPR start "${start} + 1")
        string(SUBSTRING "${text}" 0 ${start} before)
        math(EXPR after_start "${end} + ${close_length}")
        string(SUBSTRING "${text}" ${after_start} -1 after)
        set(text "${before}${after}")
        string(FIND "${text}" "${open}" start)
        string(FIND "${text}" "${close}" end)
    endwhile()
    foreach(audience ${kept} ${other})
        string(FIND "${text}" "<!-- ${audience} -->" left)
        string(FIND "${text}" "<!-- /${audience} -->" left_closed)
        if(NOT left EQUAL -1 OR NOT left_closed EQUAL -1)
            message(FATAL_ERROR "${template}: a marker for the ${audience} that is not on a line of its own")
        endif()
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Writes `output`: `template` for `audience` (package or repository), every
# @NAME@ replaced by the variable's value, which must not be empty (an empty
# one would leave a gap in the text).
function(tarnset_render_guide template audience output)
    if(audience STREQUAL "package")
        set(other repository)
    else()
        set(other package)
    endif()
    file(READ ${template} text)
    tarnset_guide_keep_parts("${text}" ${audience} ${other} ${template} text)
    string(REGEX MATCHALL "@[A-Z_]+@" names "${text}")
    list(REMOVE_DUPLICATES names)
    foreach(name ${names})
        string(REPLACE "@" "" name ${name})
        if("${${name}}" STREQUAL "")
            message(FATAL_ERROR "${template}: no value for @${name}@")
        endif()
    endforeach()
    file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
endfunction()
