#!/usr/bin/env bash
# Conduit descriptions that cannot be built, or whose installers could never
# install: each stops the configure step with the file, the line, the key
# and the reason. One row per mistake, made from a valid description by one
# change.
#   bad_descriptions.sh SOURCE_DIR [GENERATOR]
# With a generator, one of them also goes through a real configure step.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=$1
generator=${2:-}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-conduit.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

VALID=(
    "name = Tarnvale"
    "creator_id = Qzvk"
    "dll = TarnvaleSync.dll"
    "directory = Tarnvale"
    "file = TarnvaleData.csv"
    "remote = TarnvaleData"
    "module = Tarnvale"
    "priority = 2"
    "info ="
    "tool = tarnset"
    "caption = ZevaRiva.dll"
)

# Writes the valid description with one change to $WORK/bad.conduit:
# "key = value" replaces that key's line, "+line" adds a line at the end,
# "-key" leaves the key out.
write_description() { # change
    local change=$1 line key
    : >"$WORK/bad.conduit"
    for line in "${VALID[@]}"; do
        key=${line%% *}
        case $change in
        "-$key") continue ;;
        "$key "* | "$key="*) line=$change ;;
        esac
        printf '%s\n' "$line" >>"$WORK/bad.conduit"
    done
    [[ $change != +* ]] || printf '%s\n' "${change#+}" >>"$WORK/bad.conduit"
}

# Values of a given length: Tarnvale's default install folder, C:\Program
# Files (x86)\Tarnvale, takes a DLL of 218 characters (its copy .previous
# fills Windows' 259), and a name of 110 makes the setup's uninstaller the
# longest file there, with 258.
repeated() { # length
    printf 'x%.0s' $(seq "$1")
}
LONG=$(repeated 300)
NAME_TOO_LONG=$(repeated 111)
DLL_TOO_LONG=$(repeated 215).dll
# The Inno setup's copy of the earlier tool, <tool>.exe.previous, is the
# longest name the tool makes.
TOOL_TOO_LONG=$(repeated 243)

# change | the message after the file name
ROWS=(
    "+colour = blue|12: unknown key 'colour'"
    "+name = Other|12: 'name' repeated (first on line 1)"
    "-caption|10: missing key 'caption'"
    "+just words|12: not a 'key = value' line"
    "name =|1: 'name' has no value (only info may be empty)"
    "creator_id = Qzv|2: creator_id 'Qzv' is not four printable ASCII characters"
    "creator_id = Qzvkk|2: creator_id 'Qzvkk' is not four printable ASCII characters"
    "dll = Tarnvale\\Sync.dll|3: dll 'Tarnvale\\Sync.dll' is not a plain file name ending in .dll"
    "dll = ../TarnvaleSync.dll|3: dll '../TarnvaleSync.dll' is not a plain file name ending in .dll"
    "dll = TarnvaleSync.exe|3: dll 'TarnvaleSync.exe' is not a plain file name ending in .dll"
    "dll = Tarn*.dll|3: dll 'Tarn*.dll' is not a plain file name ending in .dll"
    "tool = bin/tarnset|10: tool 'bin/tarnset' is not a plain file name"
    "tool = tarn set|10: tool 'tarn set' is not a plain file name"
    "tool = tarnset.exe|10: tool 'tarnset.exe' is the exe's base name: leave out .exe"
    "priority = two|8: priority 'two' is not a whole number"
    "priority = 2.5|8: priority '2.5' is not a whole number"
    "priority = 2147483648|8: priority '2147483648' does not fit in 32 bits"
    "priority = -2147483649|8: priority '-2147483649' does not fit in 32 bits"
    "priority = 99999999999|8: priority '99999999999' does not fit in 32 bits"
    "name = Tarnv"$'\xe9'"le|1: a character outside printable ASCII"
    "caption = Zeva"$'\t'"Riva.dll|11: a character outside printable ASCII"
    "+publisher =|12: 'publisher' has no value"
    "name = CON|1: name 'CON' makes the folder name 'CON', a device name"
    "name = Nul: .|1: name 'Nul: .' makes the folder name 'Nul', a device name"
    "dll = NUL.dll|3: dll 'NUL.dll' is a device name"
    "dll = com1.sync.dll|3: dll 'com1.sync.dll' is a device name"
    "tool = con|10: tool 'con' is a device name"
    "tool = LPT9|10: tool 'LPT9' is a device name"
    "name = Tarn?>vale|1: name 'Tarn?>vale' has '?>'"
    "+publisher = Tarn ?> Co|12: publisher 'Tarn ?> Co' has '?>'"
    "name = Tarn\${VERSION}|1: name 'Tarn\${VERSION}' has '\${'"
    "dll = Tarn\${x}.dll|3: dll 'Tarn\${x}.dll' has '\${'"
    "name = Tarn\$\\nvale|1: name 'Tarn\$\\nvale' has '\$\\'"
    "name = $LONG|1: name '$LONG' is too long: it makes the file name 'Uninstall $LONG.exe', 314 characters"
    "dll = $LONG.dll|3: dll '$LONG.dll' is too long: it makes the file name '$LONG.dll.previous', 313 characters"
    "tool = $LONG|10: tool '$LONG' is too long: it makes the file name '$LONG.cmd', 304 characters"
    "tool = $TOOL_TOO_LONG|10: tool '$TOOL_TOO_LONG' is too long: it makes the file name '$TOOL_TOO_LONG.exe.previous', 256 characters"
    "name = $NAME_TOO_LONG|1: name '$NAME_TOO_LONG' is too long: the NSIS setup writes"
    "dll = $DLL_TOO_LONG|3: dll '$DLL_TOO_LONG' is too long: the NSIS setup writes"
)

for row in "${ROWS[@]}"; do
    write_description "${row%%|*}"
    status=0
    cmake -DTARNSET_CONDUIT="$WORK/bad.conduit" -P "$source_dir/cmake/conduit_description.cmake" \
        >"$WORK/out" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "accepted: ${row%%|*}"
    expect_contains "$(cat "$WORK/out")" "$WORK/bad.conduit:${row#*|}" "message for '${row%%|*}'"
done

# The limits themselves, and leading zeros, are numbers that fit; the
# longest name and DLL fit; a publisher may be given; and what a format
# escapes is taken.
for change in "priority = 2147483647" "priority = -2147483648" "priority = 007" "name = $(repeated 110)" \
    "dll = $(repeated 214).dll" "+publisher = Tarn & \"Vale\" <Ltd.>" "name = [Tarn] \$1 100% 'vale' & co!" \
    "dll = Tarn\$Sync [1] 100%! ^&';#.dll"; do
    write_description "$change"
    cmake -DTARNSET_CONDUIT="$WORK/bad.conduit" -P "$source_dir/cmake/conduit_description.cmake" \
        >"$WORK/out" 2>&1 || fail "refused: $change: $(cat "$WORK/out")"
done

# The build's own configure step reads the description the same way.
if [ -n "$generator" ]; then
    write_description "creator_id = Qzv"
    status=0
    cmake -G "$generator" -S "$source_dir" -B "$WORK/build" -DTARNSET_BUILD_TESTS=OFF \
        -DTARNSET_CONDUIT="$WORK/bad.conduit" >"$WORK/out" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "the configure step accepted a bad description"
    expect_contains "$(cat "$WORK/out")" "$WORK/bad.conduit:2: creator_id 'Qzv'" "configure step's message"
fi
echo "PASS: ${#ROWS[@]} bad descriptions refused"
