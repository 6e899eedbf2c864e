# Reads and checks a conduit description: one `key = value` per line, `#`
# starts a comment line, blank lines allowed. Everything conduit-specific in
# the tool, its version information and the example installers comes from it.
# A description that cannot be built stops the configure step here, with the
# file, the line and the reason, so nothing later has to check a value again.
#
#   tarnset_read_conduit(FILE)   sets CONDUIT_<KEY> for every key below, and
#                                CONDUIT_TOOL_CAPITALS
#   tarnset_write_conduit_header(TEMPLATE OUTPUT)
#                                the values as C literals, for the code
#   tarnset_write_conduit_installer_defines(NSIS_TEMPLATE NSIS_OUTPUT WIX_TEMPLATE WIX_OUTPUT MAX_PATH)
#                                the values for the example installers, their
#                                path limits made from Windows' MAX_PATH
#                                (and sets CONDUIT_FILE_NAME and
#                                CONDUIT_LONGEST_FOLDER, which the package's
#                                guide names too)
#   cmake -DTARNSET_CONDUIT=FILE -P conduit_description.cmake
#                                checks one description and prints its values
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()

# Every key, each exactly once; only `info` may be empty.
set(TARNSET_CONDUIT_KEYS name creator_id dll directory file remote module priority info tool caption)
set(TARNSET_CONDUIT_MAY_BE_EMPTY info)

function(tarnset_conduit_error file line reason)
    # Indented, so that CMake prints it as one line, as editors read it.
    message(FATAL_ERROR " ${file}:${line}: ${reason}")
endfunction()

# Splits one line into `key` and `value` in the caller's scope, or stops.
function(tarnset_conduit_split_line file number line)
    string(FIND "${line}" "=" equals)
    if(equals EQUAL -1)
        tarnset_conduit_error("${file}" ${number} "not a 'key = value' line")
    endif()
    string(SUBSTRING "${line}" 0 ${equals} key)
    math(EXPR after "${equals} + 1")
    string(SUBSTRING "${line}" ${after} -1 value)
    string(STRIP "${key}" key)
    string(STRIP "${value}" value)
    set(key "${key}" PARENT_SCOPE)
    set(value "${value}" PARENT_SCOPE)
endfunction()

# A 32-bit signed integer, written in decimal; leaves it without leading
# zeros in `priority` (a C compiler would read 010 as octal).
function(tarnset_conduit_check_priority file number value)
    if(NOT value MATCHES "^(-?)0*([0-9]+)$")
        tarnset_conduit_error("${file}" ${number} "priority '${value}' is not a whole number")
    endif()
    set(sign "${CMAKE_MATCH_1}")
    set(digits "${CMAKE_MATCH_2}")
    string(LENGTH "${digits}" length)
    set(limit 2147483647)
    if(sign)
        set(limit 2147483648)
    endif()
    if(length GREATER 10 OR (length EQUAL 10 AND digits STRGREATER limit))
        tarnset_conduit_error("${file}" ${number} "priority '${value}' does not fit in 32 bits")
    endif()
    if(digits STREQUAL "0")
        set(sign "")
    endif()
    set(priority "${sign}${digits}" PARENT_SCOPE)
endfunction()

# Windows' rule for a file name, without a folder: no separators, drive or
# wildcard characters, not `.` or `..`, and not ending in a space or a dot,
# which Windows would drop.
function(tarnset_conduit_is_plain_file_name value result)
    if(value MATCHES "[\\\\/:*?\"<>|]" OR value MATCHES "^\\.\\.?$" OR value MATCHES "[ .]$")
        set(${result} FALSE PARENT_SCOPE)
    else()
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

function(tarnset_conduit_check_value file number key value)
    if(value STREQUAL "")
        if(NOT key IN_LIST TARNSET_CONDUIT_MAY_BE_EMPTY)
            tarnset_conduit_error("${file}" ${number} "'${key}' has no value (only info may be empty)")
        endif()
        return()
    endif()
    if(key STREQUAL "creator_id")
        string(LENGTH "${value}" length)
        if(NOT length EQUAL 4)
            tarnset_conduit_error("${file}" ${number}
                "creator_id '${value}' is not four printable ASCII characters")
        endif()
    elseif(key STREQUAL "dll")
        tarnset_conduit_is_plain_file_name("${value}" plain)
        if(NOT plain OR NOT value MATCHES "^.+\\.[dD][lL][lL]$")
            tarnset_conduit_error("${file}" ${number}
                "dll '${value}' is not a plain file name ending in .dll (no folder, none of \\ / : * ? \" < > |)")
        endif()
    elseif(key STREQUAL "tool")
        # Also a target and a package name, and typed in installer scripts:
        # letters, digits, '.', '_' and '-' only.
        if(NOT value MATCHES "^[A-Za-z0-9_][A-Za-z0-9._-]*$" OR value MATCHES "\\.$")
            tarnset_conduit_error("${file}" ${number}
                "tool '${value}' is not a plain file name (letters, digits, '.', '_' and '-', not ending in '.')")
        endif()
        if(value MATCHES "\\.[eE][xX][eE]$")
            tarnset_conduit_error("${file}" ${number} "tool '${value}' is the exe's base name: leave out .exe")
        endif()
    endif()
endfunction()

function(tarnset_read_conduit file)
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        message(FATAL_ERROR "${file}: no such conduit description")
    endif()
    file(READ "${file}" content)
    # Walked through with string(FIND): as a CMake list, a value's ';', '['
    # or '\' would split or join lines.
    set(number 0)
    string(LENGTH "${content}" left)
    while(left GREATER 0)
        string(FIND "${content}" "\n" end)
        if(end EQUAL -1)
            set(line "${content}")
            set(content "")
        else()
            string(SUBSTRING "${content}" 0 ${end} line)
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${content}" ${end} -1 content)
        endif()
        string(LENGTH "${content}" left)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "\r$" "" line "${line}")
        string(STRIP "${line}" stripped)
        if(stripped STREQUAL "" OR stripped MATCHES "^#")
            continue()
        endif()
        # The values reach a program that reads them in an 8-bit code page.
        if(line MATCHES "[^ -~]")
            tarnset_conduit_error("${file}" ${number} "a character outside printable ASCII")
        endif()
        tarnset_conduit_split_line("${file}" ${number} "${line}")
        if(NOT key IN_LIST TARNSET_CONDUIT_KEYS)
            tarnset_conduit_error("${file}" ${number} "unknown key '${key}'")
        endif()
        if(DEFINED line_of_${key})
            tarnset_conduit_error("${file}" ${number} "'${key}' repeated (first on line ${line_of_${key}})")
        endif()
        set(line_of_${key} ${number})
        tarnset_conduit_check_value("${file}" ${number} ${key} "${value}")
        if(key STREQUAL "priority")
            tarnset_conduit_check_priority("${file}" ${number} "${value}")
            set(value "${priority}")
        endif()
        string(TOUPPER "CONDUIT_${key}" variable)
        set(${variable} "${value}")
    endwhile()
    foreach(key ${TARNSET_CONDUIT_KEYS})
        if(NOT DEFINED line_of_${key})
            tarnset_conduit_error("${file}" ${number} "missing key '${key}'")
        endif()
        string(TOUPPER "CONDUIT_${key}" variable)
        set(${variable} "${${variable}}" PARENT_SCOPE)
    endforeach()
    string(TOUPPER "${CONDUIT_TOOL}" capitals)
    set(CONDUIT_TOOL_CAPITALS "${capitals}" PARENT_SCOPE)
endfunction()

# The text of a C string literal for a value: only '\' and '"' need escaping
# in printable ASCII, and '?' is escaped so that no trigraph can form.
function(tarnset_c_string value result)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "?" "\\?" value "${value}")
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

function(tarnset_write_conduit_header template output)
    foreach(key ${TARNSET_CONDUIT_KEYS} tool_capitals)
        string(TOUPPER "CONDUIT_${key}" variable)
        tarnset_c_string("${${variable}}" ${variable}_C)
    endforeach()
    # The lowest priority has no literal of its own: 2147483648 is too large.
    set(CONDUIT_PRIORITY_C "${CONDUIT_PRIORITY}")
    if(CONDUIT_PRIORITY STREQUAL "-2147483648")
        set(CONDUIT_PRIORITY_C "(-2147483647 - 1)")
    elseif(CONDUIT_PRIORITY MATCHES "^-")
        set(CONDUIT_PRIORITY_C "(${CONDUIT_PRIORITY})")
    endif()
    configure_file("${template}" "${output}" @ONLY)
endfunction()

# The text of an NSIS string for a value: '$' starts a variable and the three
# quote characters end a string, so each is escaped; a backslash is itself.
function(tarnset_nsis_string value result)
    string(REPLACE "$" "$$" value "${value}")
    foreach(quote "\"" "'" "`")
        string(REPLACE "${quote}" "$\\${quote}" value "${value}")
    endforeach()
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

# A fixed namespace for the example MSI's upgrade codes, which are made from
# a conduit's creator ID in it.
set(TARNSET_UPGRADE_CODE_NAMESPACE 7b1f6c2e-9a4d-5e83-b0c6-2d94f1a7e358)

function(tarnset_write_conduit_installer_defines nsis_template nsis_output wix_template wix_output max_path)
    # Windows takes none of \ / : * ? " < > | in a file name, nor a space or
    # a dot at its end; a registry key name no backslash.
    string(REGEX REPLACE "[\\/:*?\"<>|]" "" file_name "${CONDUIT_NAME}")
    string(REGEX REPLACE "[ .]+$" "" file_name "${file_name}")
    if(file_name STREQUAL "")
        set(file_name "${CONDUIT_TOOL}")
    endif()
    set(CONDUIT_FILE_NAME "${file_name}")
    foreach(variable CONDUIT_NAME CONDUIT_FILE_NAME CONDUIT_DLL CONDUIT_TOOL)
        tarnset_nsis_string("${${variable}}" ${variable}_NSIS)
    endforeach()
    # MAX_PATH counts the terminator; within the rest, the folder, a
    # backslash and the DLL.
    math(EXPR CONDUIT_LONGEST_PATH "${max_path} - 1")
    string(LENGTH "${CONDUIT_DLL}" dll_length)
    math(EXPR CONDUIT_LONGEST_FOLDER "${CONDUIT_LONGEST_PATH} - 1 - ${dll_length}")
    configure_file("${nsis_template}" "${nsis_output}" @ONLY)
    # A public Windows Installer property: capitals, digits and '_'.
    string(TOUPPER "${CONDUIT_TOOL}" log_property)
    string(REGEX REPLACE "[^A-Z0-9_]" "_" CONDUIT_LOG_PROPERTY "${log_property}LOG")
    set(CONDUIT_LOG_PROPERTY "${CONDUIT_LOG_PROPERTY}" PARENT_SCOPE)
    string(UUID CONDUIT_UPGRADE_CODE NAMESPACE ${TARNSET_UPGRADE_CODE_NAMESPACE}
        NAME "HotSync conduit ${CONDUIT_CREATOR_ID}" TYPE SHA1 UPPER)
    configure_file("${wix_template}" "${wix_output}" @ONLY)
    set(CONDUIT_FILE_NAME "${CONDUIT_FILE_NAME}" PARENT_SCOPE)
    set(CONDUIT_LONGEST_FOLDER ${CONDUIT_LONGEST_FOLDER} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tarnset_read_conduit("${TARNSET_CONDUIT}")
    foreach(key ${TARNSET_CONDUIT_KEYS})
        string(TOUPPER "CONDUIT_${key}" variable)
        message("${key} = ${${variable}}")
    endforeach()
endif()
