# Reads and checks a conduit description: one `key = value` per line, `#`
# starts a comment line, blank lines allowed. Everything conduit-specific in
# the tool, its version information and the example installers comes from it.
# A description that cannot be built, or whose installers could never
# install, stops the configure step here, with the file, the line, the key
# and the reason, so nothing later has to check a value again. Every value
# made from the description is made here, once; each output has its own
# writer, with its own escaping.
#
#   tarnset_read_conduit(FILE)   sets CONDUIT_<KEY> for every key below, and
#                                the values made from them (see the end of
#                                tarnset_read_conduit)
#   tarnset_write_conduit_header(TEMPLATE OUTPUT)
#                                the values as C literals, for the code
#   tarnset_write_conduit_values(OUTPUT)
#                                every value, as shell assignments, for the tests
#   cmake -DTARNSET_CONDUIT=FILE -P conduit_description.cmake
#                                checks one description and prints its values
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/header_value.cmake)
set(TARNSET_CONDUIT_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

# Every key, each exactly once; only `info` may be empty, and `publisher`
# may be left out (it is the name then).
set(TARNSET_CONDUIT_KEYS name creator_id dll directory file remote module priority info tool caption publisher)
set(TARNSET_CONDUIT_MAY_BE_EMPTY info)
set(TARNSET_CONDUIT_OPTIONAL publisher)
# The values made from them, after the keys' own in tarnset_write_conduit_values.
set(TARNSET_CONDUIT_DERIVED tool_capitals file_name upgrade_code upgrade_code_packed tool_folder wrapper log_property log_file
    uninstaller setup_log uninstall_log longest_path longest_folder default_folder nsis_longest_file nsis_longest_folder
    msi_longest_file msi_longest_folder inno_longest_file inno_longest_folder)

# What an install folder's parent is by default: a 32-bit installer's
# Program Files on 64-bit Windows, the longer of the two.
set(TARNSET_DEFAULT_PROGRAM_FILES "C:\\Program Files (x86)")
# Windows takes at most 255 characters for one file or folder name.
set(TARNSET_LONGEST_FILE_NAME 255)
# A fixed namespace for the example MSI's upgrade codes, which are made from
# a conduit's creator ID in it.
set(TARNSET_UPGRADE_CODE_NAMESPACE 7b1f6c2e-9a4d-5e83-b0c6-2d94f1a7e358)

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

# The names Windows keeps for devices: a file of that name, whatever its
# extension, is the device, not a file.
function(tarnset_conduit_is_device_name value result)
    string(REGEX REPLACE "\\..*" "" base "${value}")
    string(STRIP "${base}" base)
    string(TOUPPER "${base}" base)
    if(base MATCHES "^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9]|LPT[0-9])$")
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# What the example installers' formats cannot carry in a value, whatever the
# escaping: NSIS reads `${` as a define and `$\` as an escape again wherever
# a script passes a value on (into another define or a macro), and a WiX
# define ends at `?>`.
function(tarnset_conduit_check_installer_text file number key value)
    foreach(sequence "\${" "$\\" "?>")
        string(FIND "${value}" "${sequence}" at)
        if(NOT at EQUAL -1)
            tarnset_conduit_error("${file}" ${number}
                "${key} '${value}' has '${sequence}', which the example installers' scripts would read as their own syntax")
        endif()
    endforeach()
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
    if(key MATCHES "^(dll|tool)$")
        tarnset_conduit_is_device_name("${value}" device)
        if(device)
            tarnset_conduit_error("${file}" ${number} "${key} '${value}' is a device name that Windows keeps for itself")
        endif()
    endif()
    if(key MATCHES "^(name|publisher|dll)$")
        tarnset_conduit_check_installer_text("${file}" ${number} ${key} "${value}")
    endif()
endfunction()

# A GUID as Windows Installer packs it in its registry keys (the upgrade
# code's key that detects the MSI): each of the first three groups
# reversed, then each byte of the rest with its two digits swapped.
function(tarnset_packed_guid guid result)
    string(REGEX REPLACE "[{}-]" "" hex "${guid}")
    set(packed "")
    foreach(group 0:8 8:4 12:4)
        string(REPLACE ":" ";" group ${group})
        list(GET group 0 start)
        list(GET group 1 length)
        math(EXPR last "${start} + ${length} - 1")
        foreach(i RANGE ${last} ${start} -1)
            string(SUBSTRING "${hex}" ${i} 1 digit)
            string(APPEND packed "${digit}")
        endforeach()
    endforeach()
    foreach(i RANGE 16 30 2)
        math(EXPR next "${i} + 1")
        string(SUBSTRING "${hex}" ${next} 1 high)
        string(SUBSTRING "${hex}" ${i} 1 low)
        string(APPEND packed "${high}${low}")
    endforeach()
    string(TOUPPER "${packed}" packed)
    set(${result} "${packed}" PARENT_SCOPE)
endfunction()

# The name as a part of file, folder and registry key names: without the
# characters Windows takes in none of them (\ / : * ? " < > |), nor spaces
# at its start, nor spaces and dots at its end (Windows drops those); the
# tool's name if nothing is left.
function(tarnset_conduit_file_name name tool result)
    string(REGEX REPLACE "[\\/:*?\"<>|]" "" file_name "${name}")
    string(REGEX REPLACE "[ .]+$" "" file_name "${file_name}")
    string(REGEX REPLACE "^ +" "" file_name "${file_name}")
    if(file_name STREQUAL "")
        set(file_name "${tool}")
    endif()
    set(${result} "${file_name}" PARENT_SCOPE)
endfunction()

# Keeps in the caller's `longest` and `longest_key` the longer of what they
# hold and `file`, made from the value of `key`. One file at a time: a value
# with ';' or '[' would not survive a CMake list.
function(tarnset_conduit_consider_file key file)
    string(LENGTH "${file}" length)
    string(LENGTH "${longest}" longest_length)
    if(length GREATER longest_length)
        set(longest "${file}" PARENT_SCOPE)
        set(longest_key ${key} PARENT_SCOPE)
    endif()
endfunction()

# Stops if a file name made from the value of `key` is one Windows cannot
# take for its length.
function(tarnset_conduit_check_file_name file key name)
    string(LENGTH "${name}" length)
    if(length GREATER TARNSET_LONGEST_FILE_NAME)
        string(TOUPPER "CONDUIT_${key}" variable)
        tarnset_conduit_error("${file}" ${line_of_${key}}
            "${key} '${${variable}}' is too long: it makes the file name '${name}', ${length} characters, and Windows takes at most ${TARNSET_LONGEST_FILE_NAME}")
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
        if(NOT DEFINED line_of_${key} AND NOT key IN_LIST TARNSET_CONDUIT_OPTIONAL)
            tarnset_conduit_error("${file}" ${number} "missing key '${key}'")
        endif()
    endforeach()
    if(NOT DEFINED line_of_publisher)
        set(CONDUIT_PUBLISHER "${CONDUIT_NAME}")
    endif()

    # What the installers make of the values, named as they use them.
    string(TOUPPER "${CONDUIT_TOOL}" CONDUIT_TOOL_CAPITALS)
    tarnset_conduit_file_name("${CONDUIT_NAME}" "${CONDUIT_TOOL}" CONDUIT_FILE_NAME)
    set(CONDUIT_TOOL_FOLDER "${CONDUIT_TOOL}")
    set(CONDUIT_WRAPPER "${CONDUIT_TOOL}.cmd")
    # A public Windows Installer property: capitals, digits and '_', not
    # starting with a digit.
    string(REGEX REPLACE "[^A-Z0-9_]" "_" CONDUIT_LOG_PROPERTY "${CONDUIT_TOOL_CAPITALS}LOG")
    if(CONDUIT_LOG_PROPERTY MATCHES "^[0-9]")
        set(CONDUIT_LOG_PROPERTY "_${CONDUIT_LOG_PROPERTY}")
    endif()
    # The MSI's default tool log, in TEMP. Its path reaches the wrapper through
    # cmd.exe, which would expand a %NAME% in a conduit's name: the tool's
    # plain name only.
    set(CONDUIT_LOG_FILE "${CONDUIT_TOOL}.log")
    set(CONDUIT_UNINSTALLER "Uninstall ${CONDUIT_FILE_NAME}.exe")
    set(CONDUIT_SETUP_LOG "${CONDUIT_FILE_NAME}Setup.log")
    set(CONDUIT_UNINSTALL_LOG "${CONDUIT_FILE_NAME}Uninstall.log")
    string(UUID CONDUIT_UPGRADE_CODE NAMESPACE ${TARNSET_UPGRADE_CODE_NAMESPACE}
        NAME "HotSync conduit ${CONDUIT_CREATOR_ID}" TYPE SHA1 UPPER)
    tarnset_packed_guid(${CONDUIT_UPGRADE_CODE} CONDUIT_UPGRADE_CODE_PACKED)

    # The name's file name is a folder, and a part of the names below.
    tarnset_conduit_is_device_name("${CONDUIT_FILE_NAME}" device)
    if(device)
        tarnset_conduit_error("${file}" ${line_of_name}
            "name '${CONDUIT_NAME}' makes the folder name '${CONDUIT_FILE_NAME}', a device name that Windows keeps for itself")
    endif()
    tarnset_conduit_check_installer_text("${file}" ${line_of_name} "name's folder name" "${CONDUIT_FILE_NAME}")
    # Every file name the installers write or name, with the key it is made
    # from: each must be one Windows takes.
    tarnset_conduit_check_file_name("${file}" name "${CONDUIT_UNINSTALLER}")
    tarnset_conduit_check_file_name("${file}" dll "${CONDUIT_DLL}.previous")
    tarnset_conduit_check_file_name("${file}" tool "${CONDUIT_WRAPPER}")
    tarnset_conduit_check_file_name("${file}" tool "${CONDUIT_TOOL}.exe.previous")
    string(LENGTH "${CONDUIT_FILE_NAME}" file_name_length)
    string(LENGTH "${CONDUIT_TOOL}" tool_length)
    set(log_key tool)
    if(file_name_length GREATER tool_length)
        set(log_key name)
    endif()
    tarnset_conduit_check_file_name("${file}" ${log_key} "${CONDUIT_LOG_FILE}")

    # Windows' MAX_PATH counts the terminator; the tool's own limit is the
    # same, and joins the folder, a backslash and the DLL within it.
    tarnset_value_from_header(${TARNSET_CONDUIT_SOURCE_DIR}/src/platform/operating_system.h
        "^constexpr size_t WINDOWS_MAX_PATH = ([0-9]+)" "constexpr size_t WINDOWS_MAX_PATH = NUMBER;" max_path)
    # The installer's copy of the Conduit Manager, as the tool looks for it.
    tarnset_value_from_header(${TARNSET_CONDUIT_SOURCE_DIR}/src/hotsync/hotsync_interface.h
        "^#define HOTSYNC_CONDUIT_MANAGER_FILE \"([^\"]+)\"$" "#define HOTSYNC_CONDUIT_MANAGER_FILE \"NAME\"" condmgr)
    math(EXPR CONDUIT_LONGEST_PATH "${max_path} - 1")
    # The tool's own limit: the folder, a backslash and the DLL.
    string(LENGTH "${CONDUIT_DLL}" dll_length)
    math(EXPR CONDUIT_LONGEST_FOLDER "${CONDUIT_LONGEST_PATH} - 1 - ${dll_length}")
    set(CONDUIT_DEFAULT_FOLDER "${TARNSET_DEFAULT_PROGRAM_FILES}\\${CONDUIT_FILE_NAME}")
    string(LENGTH "${CONDUIT_DEFAULT_FOLDER}" default_length)
    # What each installer writes into the install folder: the NSIS setup
    # keeps the earlier DLL beside the new one until the tool has run, and
    # writes its uninstaller; the MSI has the wrapper that runs the tool; the
    # Inno setup keeps the earlier DLL, tool and CondMgr.dll beside the new ones
    # until the tool has run, and writes its uninstaller and its log.
    foreach(installer nsis msi inno)
        set(longest "")
        tarnset_conduit_consider_file(dll "\\${CONDUIT_DLL}")
        tarnset_conduit_consider_file(tool "\\${CONDUIT_TOOL_FOLDER}\\${CONDUIT_TOOL}.exe")
        tarnset_conduit_consider_file(tool "\\${CONDUIT_TOOL_FOLDER}\\${condmgr}")
        if(installer STREQUAL "nsis")
            set(setup "the NSIS setup")
            tarnset_conduit_consider_file(dll "\\${CONDUIT_DLL}.previous")
            tarnset_conduit_consider_file(name "\\${CONDUIT_UNINSTALLER}")
        elseif(installer STREQUAL "msi")
            set(setup "the MSI")
            tarnset_conduit_consider_file(tool "\\${CONDUIT_TOOL_FOLDER}\\${CONDUIT_WRAPPER}")
        else()
            set(setup "the Inno setup")
            tarnset_conduit_consider_file(dll "\\${CONDUIT_DLL}.previous")
            tarnset_conduit_consider_file(tool "\\${CONDUIT_TOOL_FOLDER}\\${CONDUIT_TOOL}.exe.previous")
            tarnset_conduit_consider_file(tool "\\${CONDUIT_TOOL_FOLDER}\\${condmgr}.previous")
            tarnset_conduit_consider_file(name "\\unins000.exe")
            tarnset_conduit_consider_file(name "\\unins000.dat")
        endif()
        string(LENGTH "${longest}" length)
        math(EXPR longest_folder "${CONDUIT_LONGEST_PATH} - ${length}")
        if(default_length GREATER longest_folder)
            math(EXPR path_length "${default_length} + ${length}")
            string(TOUPPER "CONDUIT_${longest_key}" variable)
            tarnset_conduit_error("${file}" ${line_of_${longest_key}}
                "${longest_key} '${${variable}}' is too long: ${setup} writes '${CONDUIT_DEFAULT_FOLDER}${longest}' in its default folder, ${path_length} characters, and Windows takes at most ${CONDUIT_LONGEST_PATH}")
        endif()
        string(TOUPPER "CONDUIT_${installer}" prefix)
        set(${prefix}_LONGEST_FILE "${longest}")
        set(${prefix}_LONGEST_FOLDER ${longest_folder})
    endforeach()

    foreach(key ${TARNSET_CONDUIT_KEYS} ${TARNSET_CONDUIT_DERIVED})
        string(TOUPPER "CONDUIT_${key}" variable)
        set(${variable} "${${variable}}" PARENT_SCOPE)
    endforeach()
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

# Every value, as `CONDUIT_<KEY>='value'` lines that bash can source: the
# tests read a conduit's values from here, not from literals of their own.
function(tarnset_write_conduit_values output)
    set(lines "# The conduit's values and what the installers make of them, from its\n# description; written by the configure step.\n")
    foreach(key ${TARNSET_CONDUIT_KEYS} ${TARNSET_CONDUIT_DERIVED})
        string(TOUPPER "CONDUIT_${key}" variable)
        # In single quotes everything is itself but the quote.
        string(REPLACE "'" "'\\''" value "${${variable}}")
        string(APPEND lines "${variable}='${value}'\n")
    endforeach()
    # Written only when it changes, so that nothing made from it is made again.
    file(WRITE "${output}.new" "${lines}")
    file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
    file(REMOVE "${output}.new")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tarnset_read_conduit("${TARNSET_CONDUIT}")
    foreach(key ${TARNSET_CONDUIT_KEYS} ${TARNSET_CONDUIT_DERIVED})
        string(TOUPPER "CONDUIT_${key}" variable)
        message("${key} = ${${variable}}")
    endforeach()
endif()
