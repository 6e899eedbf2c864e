# A value the tool's sources write once, in a line of `header` that matches
# `pattern`: its first group, for the build to make what it writes from it.
# `expected` shows the line in the error when there is none.
function(tarnset_value_from_header header pattern expected variable)
    file(STRINGS ${header} definition REGEX "${pattern}")
    if(NOT definition MATCHES "${pattern}")
        message(FATAL_ERROR "${header}: no line '${expected}'")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
