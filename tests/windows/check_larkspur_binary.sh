#!/usr/bin/env bash
# The 32-bit exe built for the second, made-up conduit
# (tests/conduits/larkspur.conduit): named after its tool, with its version
# information, its texts whole in the exe, and nothing of Tarnvale left.
#   check_larkspur_binary.sh BUILD_DIR OBJDUMP STRIP VERSION
# CONDUIT_VALUES names that build's values.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/windows_binary_lib.sh"
build=$1
objdump=$2
strip=$3
version=$4
exe=$build/$CONDUIT_TOOL.exe

[ -f "$exe" ] || fail "no $CONDUIT_TOOL.exe in $build"
read_version_info "$exe"
expect_version_string ProductName "$CONDUIT_NAME"
expect_version_string CompanyName "$CONDUIT_PUBLISHER"
expect_version_string FileDescription "Registers or removes the $CONDUIT_NAME HotSync conduit"
expect_version_string InternalName "$CONDUIT_TOOL"
expect_version_string OriginalFilename "$CONDUIT_TOOL.exe"
for key in FileVersion ProductVersion; do
    expect_version_string "$key" "$version"
done
expect_eq "$(imports_of "$objdump" "$exe")" "KERNEL32.DLL MSVCRT.DLL USER32.DLL " "imports"

# The texts of the exe as it ships, without its symbols.
texts=$(mktemp)
trap 'rm -f "$texts"' EXIT
"$strip" -o "$texts.exe" "$exe"
strings -a "$texts.exe" >"$texts"
rm -f "$texts.exe"
for text in "Conduit $CONDUIT_NAME installed sucessfully" "Conduit $CONDUIT_NAME uninstalled" \
    "  $CONDUIT_TOOL_CAPITALS <conduit dll dir>" "$CONDUIT_CAPTION" "$CONDUIT_CREATOR_ID" "$CONDUIT_DLL" \
    "$CONDUIT_DIRECTORY" "$CONDUIT_FILE" "$CONDUIT_REMOTE" "$CONDUIT_MODULE"; do
    grep -qxF -- "$text" "$texts" || fail "the exe has no text \"$text\""
done
for text in Tarnvale TARNSET ZevaRiva Qzvk; do
    if grep -F -- "$text" "$texts"; then
        fail "the exe still has $text in the texts above"
    fi
done
echo "PASS: second conduit's exe"
