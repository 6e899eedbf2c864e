# The cases of a case script: every `case_NAME() {` line is one, so a case
# that exists always runs. Sets `variable` to the NAMEs, in the script's order.
function(tarnset_cases_of script variable)
    file(STRINGS ${script} cases REGEX "^case_[a-z0-9_]+\\(\\) {$")
    list(TRANSFORM cases REPLACE "^case_([a-z0-9_]+).*" "\\1")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    set(${variable} ${cases} PARENT_SCOPE)
endfunction()
