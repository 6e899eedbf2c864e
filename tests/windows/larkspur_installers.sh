#!/usr/bin/env bash
# The example installers that the second, made-up conduit's build made, as
# its author would build them: from the same sources as Tarnvale's, with the
# defines its build wrote (conduit.nsh, conduit.wxi), around its exe, an
# installer's CondMgr.dll and its DLL. Each must carry that conduit's values
# exactly, its special characters included, and neither builds without the
# conduit's tool. The setup's default name and its stored texts are seen in
# builds of the test's own, in a folder of its own.
#   larkspur_installers.sh LARKSPUR_BUILD WINDOWS_BUILD SOURCE_DIR VERSION
# CONDUIT_VALUES names the second conduit's values.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/windows_binary_lib.sh"
larkspur=$1
windows=$2
source_dir=$3
version=$4
installers=$larkspur/installers
files=$installers/files
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The texts of a binary that NSIS keeps in UTF-16, with its compression off,
# at either alignment.
# (iconv -c fails for what it leaves out.)
utf16_texts_of() { # file
    local offset
    for offset in 1 2; do
        tail -c +$offset "$1" | iconv -f UTF-16LE -t UTF-8 -c 2>/dev/null || true
    done | tr -d '\0'
}

read_version_info "$installers/conduit-setup.exe"
expect_version_string ProductName "$CONDUIT_NAME"
expect_version_string CompanyName "$CONDUIT_PUBLISHER"
expect_version_string FileDescription "$CONDUIT_NAME Setup"
expect_version_string ProductVersion "$version"

# The setup, named by default after the name's folder-safe form, in the
# folder makensis is started from (-NOCD).
(cd "$out" && makensis -V2 -WX -NOCD -DVERSION="$version" -DFILES="$files" -DCONDUIT="$larkspur/conduit.nsh" \
    "$source_dir/examples/installer/setup.nsi") || fail "makensis could not build the setup for the second conduit"
setup=$out/${CONDUIT_FILE_NAME}Setup.exe
[ -f "$setup" ] || fail "no setup named after the conduit: $(ls "$out")"
read_version_info "$setup"
expect_version_string ProductName "$CONDUIT_NAME"
expect_version_string CompanyName "$CONDUIT_PUBLISHER"
expect_version_string FileDescription "$CONDUIT_NAME Setup"
expect_version_string ProductVersion "$version"
# What the setup shows and writes when it runs, as makensis stored it: the
# name as the title (and with '&' doubled where it would mark a shortcut),
# the Add/Remove Programs entry's texts and key, and the files' names.
makensis -V2 -WX -X"SetCompress off" -DVERSION="$version" -DFILES="$files" -DCONDUIT="$larkspur/conduit.nsh" \
    -DOUTFILE="$out/uncompressed.exe" "$source_dir/examples/installer/setup.nsi" >/dev/null ||
    fail "makensis could not build the uncompressed setup"
texts=$(utf16_texts_of "$out/uncompressed.exe")
for text in "$CONDUIT_NAME" "${CONDUIT_NAME//&/&&}" "$CONDUIT_NAME conduit for HotSync" "$CONDUIT_PUBLISHER" \
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$CONDUIT_FILE_NAME" "\\$CONDUIT_DLL.previous" \
    "\\$CONDUIT_UNINSTALLER" "\\$CONDUIT_SETUP_LOG" "\\$CONDUIT_TOOL_FOLDER"; do
    expect_contains "$texts" "$text" "the setup's texts"
done

# A formatted field as Windows Installer shows it: [\c] is c, and nothing
# else in brackets or braces may be left, or it would be read as a property.
formatted_as_shown() { # field
    local rest
    rest=$(sed -E 's/\[\\.\]//g' <<<"$1")
    [[ "$rest" != *[][{}]* ]] || fail "Windows Installer would read a property in: $1"
    sed -E 's/\[\\(.)\]/\1/g' <<<"$1"
}
msi=$installers/package.msi
table() { msiinfo export "$msi" "$1" | tr -d '\r'; }
properties=$(table Property)
expect_contains "$properties" $'\nProductName\t'"$CONDUIT_NAME conduit for HotSync"$'\n' "the package's product name"
expect_contains "$properties" $'\nManufacturer\t'"$CONDUIT_PUBLISHER"$'\n' "the package's manufacturer"
expect_contains "$(table File)" $'\t'"$CONDUIT_DLL"$'\t' "the conduit DLL in the package"
expect_contains "$(table Directory)" $'\t'"$CONDUIT_FILE_NAME"$'\n' "the install folder's name"
expect_contains "$(table File)" $'\t'"$CONDUIT_WRAPPER"$'\t' "the tool's wrapper, named after it"
expect_contains "$(table CustomAction)" "\"$CONDUIT_WRAPPER install \"[$CONDUIT_LOG_PROPERTY]\"" \
    "the wrapper the package runs, and the tool's log property"
# The module's own key, by the tool's name and the upgrade code, aside.
module_key="Software\\$CONDUIT_TOOL_FOLDER\\[UpgradeCode]"
registry_keys=$(table Registry | MODULE=$module_key awk -F '\t' 'NR > 3 && $3 != ENVIRON["MODULE"] { print $3 }' | sort -u)
expect_contains "$(table Registry)" $'\t'"$module_key"$'\tConduitFolder\t' "the module's key"
expect_eq "$(formatted_as_shown "$registry_keys")" "Software\\$CONDUIT_FILE_NAME" "the registry key the package writes"
expect_eq "$(formatted_as_shown "$(table RegLocator | awk -F '\t' '$1 == "EarlierFolder" { print $3 }')")" \
    "Software\\$CONDUIT_FILE_NAME" "the registry key the package reads the earlier folder from"
log_default=$(table CustomAction | awk -F '\t' '$1 == "SetToolLog" { print $4 }')
[[ "$log_default" == "[TempFolder]"* ]] || fail "the log's default folder: $log_default"
expect_eq "$(formatted_as_shown "${log_default#"[TempFolder]"}")" "$CONDUIT_LOG_FILE" "the log's default name"
# Another conduit, another upgrade code: one package never replaces the other.
upgrade_code_of() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p'; }
expect_eq "$(upgrade_code_of "$msi")" "{$CONDUIT_UPGRADE_CODE}" "the package's upgrade code"
[ "$(upgrade_code_of "$msi")" != "$(upgrade_code_of "$windows/installers/package.msi")" ] ||
    fail "the second conduit's package has Tarnvale's upgrade code"

# Each carries the conduit's own files: without its exe there is neither.
cp -r "$files" "$out/files"
files=$out/files
rm "$files/$CONDUIT_TOOL.exe"
if makensis -V2 -DVERSION="$version" -DFILES="$files" -DCONDUIT="$larkspur/conduit.nsh" \
    -DOUTFILE="$out/without-tool.exe" "$source_dir/examples/installer/setup.nsi" >/dev/null 2>&1; then
    fail "the setup was built without $CONDUIT_TOOL.exe"
fi
if sh "$source_dir/examples/installer/build-msi.sh" "$version" "$files" "$out/without-tool.msi" \
    "$larkspur/conduit.wxi" >/dev/null 2>&1; then
    fail "the package was built without $CONDUIT_TOOL.exe"
fi
echo "PASS: the example installers built for the second conduit carry its values"
