#!/usr/bin/env bash
# scripts/try-installer.sh as an installer author uses it: a setup installed
# and uninstalled in a prefix of its own, the registration shown after each.
# Usage: try_installer_cases.sh CASE. Needs WINDOWS_BUILD and CONDUIT_BUILD.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
# shellcheck disable=SC1091
source "$CONDUIT_BUILD/conduit-values.sh"
TRY=$(dirname "$0")/../../scripts/try-installer.sh

case_setup_then_its_uninstaller() {
    local output
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export TARNSET_TRY_PREFIX=$work/prefix TARNSET_TRY_BUILD=$WINDOWS_BUILD
    unset DISPLAY
    output=$("$TRY" "$CONDUIT_BUILD/installers/conduit-setup.exe" /S "/D=C:\\Try Folder\\$CONDUIT_FILE_NAME")
    expect_contains "$output" "exit status: 0" "the setup's exit status"
    expect_contains "$output" "C:\\Try Folder\\$CONDUIT_FILE_NAME\\$CONDUIT_DLL" "the registration shown"
    output=$("$TRY" "C:\\Try Folder\\$CONDUIT_FILE_NAME\\Uninstall $CONDUIT_FILE_NAME.exe" /S)
    expect_contains "$output" "exit status: 0" "the uninstaller's exit status"
    expect_contains "$output" "Registered conduits: none" "no registration left"
}

"case_$1"
echo "PASS: $1"
