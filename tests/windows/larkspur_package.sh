#!/usr/bin/env bash
# The package of the second, made-up conduit, as its installer authors get
# it: the guide speaks of that conduit and of the package's own files, has
# the README's exit-status table for that conduit's DLL, and the commands it
# gives build the example installers from the unpacked folder, as written,
# without a word on standard error. CONDUIT_VALUES names its values.
#   larkspur_package.sh LARKSPUR_BUILD WINDOWS_BUILD SOURCE_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/windows_binary_lib.sh"
larkspur=$1
windows=$2
source_dir=$3
version=$4
name=$CONDUIT_TOOL-$version-win32
out=$larkspur/package-check
rm -rf "$out"
mkdir -p "$out/unpacked" "$out/files"
(cd "$out/unpacked" && cmake -E tar xf "$larkspur/$name.zip")
folder=$out/unpacked/$name
guide=$folder/README-installer-authors.md
read_exactly GUIDE "$guide"

for own in "\`$CONDUIT_TOOL.exe\`" "creator ID \`$CONDUIT_CREATOR_ID\`, conduit DLL \`$CONDUIT_DLL\`" \
    "caption \`$CONDUIT_CAPTION\`" "$CONDUIT_TOOL_CAPITALS /u" "C:\\Program Files\\$CONDUIT_FILE_NAME" \
    "$CONDUIT_LOG_PROPERTY="; do
    expect_contains "$GUIDE" "$own" "the guide"
done
# Nothing of Tarnvale's or of the source tree, but in the names of the
# package's own files, which must be there.
if sed 's|examples/[A-Za-z0-9._-]\+||g' "$guide" |
    grep -n -F -e Tarnvale -e tarnset -e TARNSET -e ZevaRiva -e Qzvk -e examples/installer/ -e build/; then
    fail "the guide speaks of Tarnvale or of the source tree (the lines above)"
fi
for path in $(grep -o 'examples/[A-Za-z0-9._-]\+' "$guide" | sort -u); do
    [ -f "$folder/$path" ] || fail "the guide names $path, which the package lacks"
done

# The kit, built for this conduit: its creator ID and DLL, not Tarnvale's.
for own in "$CONDUIT_CREATOR_ID" "$CONDUIT_DLL"; do
    grep -qaF "$own" "$folder/kit/setup-check.exe" || fail "the kit does not know $own"
done
if grep -qaF Qzvk "$folder/kit/setup-check.exe"; then
    fail "the second conduit's kit knows Tarnvale's creator ID"
fi

# The lines of the exit-status table.
status_table_of() { # file
    sed -n '/^| Status | Meaning | What an installer does |$/,/^$/{/^$/d;p}' "$1"
}
table=$(status_table_of "$source_dir/README.md")
# (Quoted, the replacement is taken as it is: bash would read a "&" in it.)
table=${table//\`TarnvaleSync.dll\`/"\`$CONDUIT_DLL\`"}
expect_eq "$(wc -l <<<"$table")" 7 "lines of the README's exit-status table (heading, rule, five statuses)"
expect_eq "$(status_table_of "$guide")" "$table" "the guide's exit-status table"

# The guide's commands, each a line of a sh block, with the three files.
cp "$folder/$CONDUIT_TOOL.exe" "$windows/sim/CondMgr.dll" "$out/files/"
: >"$out/files/$CONDUIT_DLL"
commands=$(sed -n '/^```sh$/,/^```$/{/^```/d;p}' "$guide")
expect_eq "$(wc -l <<<"$commands")" 2 "commands in the guide (makensis, build-msi.sh)"
while IFS= read -r command; do
    command=${command//<folder with the three files>/\"\$files\"}
    (cd "$folder" && files=$out/files && eval "$command") >"$out/stdout" 2>"$out/stderr" ||
        fail "$command: $(cat "$out/stdout" "$out/stderr")"
    reading=$(cat "$out/stderr")
    expect_eq "$reading" "" "standard error of $command"
done <<<"$commands"
for made in "examples/${CONDUIT_FILE_NAME}Setup.exe" "$CONDUIT_FILE_NAME.msi"; do
    [ -f "$folder/$made" ] || fail "the guide's commands made no $made"
done
# The Inno Setup command, a Windows one: run with the build's compiler under
# the build's own Wine prefix for it.
inno=$(sed -n '/^```bat$/,/^```$/{/^ISCC /p}' "$guide")
expect_eq "$(wc -l <<<"$inno")" 1 "Inno Setup commands in the guide"
iscc=$(sed -n 's/^TARNSET_ISCC:FILEPATH=//p' "$windows/CMakeCache.txt")
files_z="Z:${out//\//\\}\\files"
inno=${inno//<folder with the three files>/$files_z}
inno=${inno#ISCC }
# shellcheck disable=SC2086
(cd "$folder" && env -u DISPLAY WINEPREFIX="$windows/iscc-wine" WINEARCH=win32 WINEDEBUG=-all \
    wine "$iscc" /Q $inno) >"$out/stdout" 2>&1 || fail "ISCC $inno: $(cat "$out/stdout")"
[ -f "$folder/examples/Output/${CONDUIT_FILE_NAME}Setup-Inno.exe" ] ||
    fail "the guide's Inno command made no ${CONDUIT_FILE_NAME}Setup-Inno.exe"
read_version_info "$folder/examples/${CONDUIT_FILE_NAME}Setup.exe"
expect_version_string ProductName "$CONDUIT_NAME"
expect_contains "$(msiinfo export "$folder/$CONDUIT_FILE_NAME.msi" Property | tr -d '\r')" \
    $'\nProductName\t'"$CONDUIT_NAME conduit for HotSync"$'\n' "the package's product name"
echo "PASS: the second conduit's package and its guide"
