#!/usr/bin/env bash
# The example installers built for the second, made-up conduit, as its
# author would build them: from the same sources as Tarnvale's, with the
# defines its build wrote (conduit.nsh, conduit.wxi), around its exe, an
# installer's CondMgr.dll and its DLL. Each must build and name that conduit.
#   larkspur_installers.sh LARKSPUR_BUILD WINDOWS_BUILD SOURCE_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/windows_binary_lib.sh"
larkspur=$1
windows=$2
source_dir=$3
version=$4
out=$larkspur/installers
files=$out/files
rm -rf "$out"
mkdir -p "$files"
cp "$larkspur/larkset.exe" "$windows/sim/CondMgr.dll" "$files/"
: >"$files/Larkspur Sync.dll"

makensis -V2 -WX -DVERSION="$version" -DFILES="$files" -DCONDUIT="$larkspur/conduit.nsh" \
    -DOUTFILE="$out/LarkspurNotesSetup.exe" "$source_dir/examples/installer/tarnvale.nsi" ||
    fail "makensis could not build the setup for the second conduit"
read_version_info "$out/LarkspurNotesSetup.exe"
expect_version_string ProductName "Larkspur Notes"
expect_version_string FileDescription "Larkspur Notes Setup"
expect_version_string ProductVersion "$version"

sh "$source_dir/examples/installer/build-msi.sh" "$version" "$files" "$out/LarkspurNotes.msi" "$larkspur/conduit.wxi" ||
    fail "build-msi.sh could not build the package for the second conduit"
properties=$(msiinfo export "$out/LarkspurNotes.msi" Property | tr -d '\r')
expect_contains "$properties" $'\nProductName\tLarkspur Notes conduit for HotSync\n' "the package's product name"
expect_contains "$properties" $'\nManufacturer\tLarkspur Notes\n' "the package's manufacturer"
expect_contains "$(msiinfo export "$out/LarkspurNotes.msi" File)" "Larkspur Sync.dll" "the conduit DLL in the package"
expect_contains "$(msiinfo export "$out/LarkspurNotes.msi" CustomAction)" '" larkset.exe install "' "the tool the package runs"
# Another conduit, another upgrade code: one package never replaces the other.
upgrade_code_of() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p'; }
[ -n "$(upgrade_code_of "$out/LarkspurNotes.msi")" ] || fail "the package has no upgrade code"
[ "$(upgrade_code_of "$out/LarkspurNotes.msi")" != "$(upgrade_code_of "$windows/Tarnvale.msi")" ] ||
    fail "the second conduit's package has Tarnvale's upgrade code"

# Each carries the conduit's own files: without its exe there is neither.
rm "$files/larkset.exe"
if makensis -V2 -DVERSION="$version" -DFILES="$files" -DCONDUIT="$larkspur/conduit.nsh" \
    -DOUTFILE="$out/without-tool.exe" "$source_dir/examples/installer/tarnvale.nsi" >/dev/null 2>&1; then
    fail "the setup was built without larkset.exe"
fi
if sh "$source_dir/examples/installer/build-msi.sh" "$version" "$files" "$out/without-tool.msi" \
    "$larkspur/conduit.wxi" >/dev/null 2>&1; then
    fail "the package was built without larkset.exe"
fi
echo "PASS: the example installers build for the second conduit"
