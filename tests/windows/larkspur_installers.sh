#!/usr/bin/env bash
# The example installers that the second, made-up conduit's build made, as
# its author would build them: from the same sources as Tarnvale's, with the
# defines its build wrote (conduit.nsh, conduit.wxi), around its exe, an
# installer's CondMgr.dll and its DLL. Each must name that conduit, and
# neither builds without the conduit's tool.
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

read_version_info "$out/conduit-setup.exe"
expect_version_string ProductName "Larkspur Notes"
expect_version_string FileDescription "Larkspur Notes Setup"
expect_version_string ProductVersion "$version"

properties=$(msiinfo export "$out/package.msi" Property | tr -d '\r')
expect_contains "$properties" $'\nProductName\tLarkspur Notes conduit for HotSync\n' "the package's product name"
expect_contains "$properties" $'\nManufacturer\tLarkspur Notes\n' "the package's manufacturer"
expect_contains "$(msiinfo export "$out/package.msi" File)" "Larkspur Sync.dll" "the conduit DLL in the package"
expect_contains "$(msiinfo export "$out/package.msi" File)" "larkset.cmd" "the tool's wrapper, named after it"
expect_contains "$(msiinfo export "$out/package.msi" CustomAction)" '"larkset.cmd install "[LARKSETLOG]"' \
    "the wrapper the package runs, and the tool's log property"
# Another conduit, another upgrade code: one package never replaces the other.
upgrade_code_of() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p'; }
[ -n "$(upgrade_code_of "$out/package.msi")" ] || fail "the package has no upgrade code"
[ "$(upgrade_code_of "$out/package.msi")" != "$(upgrade_code_of "$windows/installers/package.msi")" ] ||
    fail "the second conduit's package has Tarnvale's upgrade code"

# Each carries the conduit's own files: without its exe there is neither.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$files" "$work/files"
rm "$work/files/larkset.exe"
if makensis -V2 -DVERSION="$version" -DFILES="$work/files" -DCONDUIT="$larkspur/conduit.nsh" \
    -DOUTFILE="$work/without-tool.exe" "$source_dir/examples/installer/setup.nsi" >/dev/null 2>&1; then
    fail "the setup was built without larkset.exe"
fi
if sh "$source_dir/examples/installer/build-msi.sh" "$version" "$work/files" "$work/without-tool.msi" \
    "$larkspur/conduit.wxi" >/dev/null 2>&1; then
    fail "the package was built without larkset.exe"
fi
echo "PASS: the example installers built for the second conduit name it"
