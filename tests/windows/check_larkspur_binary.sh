#!/usr/bin/env bash
# The 32-bit exe built for the second, made-up conduit
# (tests/conduits/larkspur.conduit): named after its tool, with its version
# information, its texts whole in the exe, and nothing of Tarnvale left.
#   check_larkspur_binary.sh BUILD_DIR OBJDUMP STRIP VERSION
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/windows_binary_lib.sh"
build=$1
objdump=$2
strip=$3
version=$4
exe=$build/larkset.exe

[ -f "$exe" ] || fail "no larkset.exe in $build"
read_version_info "$exe"
expect_version_string ProductName "Larkspur Notes"
expect_version_string FileDescription "Registers or removes the Larkspur Notes HotSync conduit"
expect_version_string InternalName larkset
expect_version_string OriginalFilename larkset.exe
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
for text in "Conduit Larkspur Notes installed sucessfully" "Conduit Larkspur Notes uninstalled" \
    "  LARKSET <conduit dll dir>" "Larkspur Setup" "LkSp" "Larkspur Sync.dll" 'Lark\Notes "draft"'; do
    grep -qxF -- "$text" "$texts" || fail "the exe has no text \"$text\""
done
for text in Tarnvale TARNSET ZevaRiva Qzvk; do
    if grep -F -- "$text" "$texts"; then
        fail "the exe still has $text in the texts above"
    fi
done
echo "PASS: second conduit's exe"
