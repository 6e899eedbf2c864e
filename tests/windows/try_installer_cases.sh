#!/usr/bin/env bash
# scripts/try-installer.sh as an installer author uses it: a setup installed
# and uninstalled in a prefix of its own, the registration shown after each.
# Usage: try_installer_cases.sh CASE. Needs WINDOWS_BUILD and CONDUIT_BUILD.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
# shellcheck disable=SC1091
source "$CONDUIT_BUILD/conduit-values.sh"
TRY=$(dirname "$0")/../../scripts/try-installer.sh

# A prefix of the case's own, removed when it ends, on a display of the
# script's own.
use_own_prefix() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export TARNSET_TRY_PREFIX=$work/prefix TARNSET_TRY_BUILD=$WINDOWS_BUILD
    unset DISPLAY
}

case_setup_then_its_uninstaller() {
    local output
    use_own_prefix
    output=$("$TRY" "$CONDUIT_BUILD/installers/conduit-setup.exe" /S "/D=C:\\Program Files\\Try Folder\\$CONDUIT_FILE_NAME")
    expect_contains "$output" "exit status: 0" "the setup's exit status"
    expect_contains "$output" "C:\\Program Files\\Try Folder\\$CONDUIT_FILE_NAME\\$CONDUIT_DLL" "the registration shown"
    output=$("$TRY" "C:\\Program Files\\Try Folder\\$CONDUIT_FILE_NAME\\Uninstall $CONDUIT_FILE_NAME.exe" /S)
    expect_contains "$output" "exit status: 0" "the uninstaller's exit status"
    expect_contains "$output" "Registered conduits: none" "no registration left"
}

# A program given by its Windows path runs whatever cmd would read in it
# (an upgrade from a folder of & ^ % ! ' ( ), no space), and a HotSync
# installation removed from the prefix stays removed: the uninstall then
# runs with no HotSync to find, as it would on such a machine.
case_a_program_of_cmd_characters_then_hotsync_gone() {
    local output folder='Laz&^%!'"'"'()' program
    use_own_prefix
    output=$("$TRY" "$CONDUIT_BUILD/installers/conduit-setup.exe" /S)
    expect_contains "$output" "exit status: 0" "the setup's exit status"
    mkdir "$TARNSET_TRY_PREFIX/drive_c/$folder"
    cp "$CONDUIT_BUILD/installers/conduit-setup-next.exe" "$TARNSET_TRY_PREFIX/drive_c/$folder/setup.exe"
    program="C:\\$folder\\setup.exe"
    output=$("$TRY" "$program" /S)
    expect_contains "$output" "exit status: 0" "the exit status of $program"
    expect_contains "$output" "\\$CONDUIT_DLL" "the registration after the upgrade"
    rm -r "$TARNSET_TRY_PREFIX/drive_c/HotSync"
    output=$("$TRY" "C:\\Program Files\\$CONDUIT_FILE_NAME\\Uninstall $CONDUIT_FILE_NAME.exe" /S)
    expect_contains "$output" "No HotSync installation" "the uninstall's HotSync"
    [[ "$output" != *"Setting up"* ]] || fail "a new simulated HotSync install was made: $output"
    expect_contains "$output" "exit status: 0" "the uninstaller's exit status with no HotSync"
    [ ! -e "$TARNSET_TRY_PREFIX/drive_c/Program Files/$CONDUIT_FILE_NAME" ] ||
        fail "the uninstall left $(ls -AR "$TARNSET_TRY_PREFIX/drive_c/Program Files/$CONDUIT_FILE_NAME")"
}

# The lines docs/conduit-authors.md gives for trying the example installers,
# as written (only the build folder is this test's), one after another in
# one prefix: each ends 0, each install leaves the conduit registered, each
# removal none.
case_the_documents_lines() {
    local document lines line output n=0
    document=$(dirname "$0")/../../docs/conduit-authors.md
    lines=$(awk '/^## Trying an installer under Wine$/ { on = 1 }
        on && /^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$document")
    expect_eq "$(wc -l <<<"$lines")" 6 "lines of the document's block (three installs, three removals)"
    use_own_prefix
    while IFS= read -r line; do
        n=$((n + 1))
        [[ "$line" == "scripts/try-installer.sh "* ]] || fail "line $n does not run try-installer.sh: $line"
        line=\"\$TRY\"${line#scripts/try-installer.sh}
        line=${line//build\/windows-x86\//\"\$WINDOWS_BUILD\"/}
        output=$(eval "$line" </dev/null)
        expect_contains "$output" "exit status: 0" "the exit status of line $n"
        if ((n % 2)); then
            expect_contains "$output" "\\$CONDUIT_DLL" "the registration after line $n"
        else
            expect_contains "$output" "Registered conduits: none" "the registrations after line $n"
        fi
    done <<<"$lines"
}

run_case "$1"
