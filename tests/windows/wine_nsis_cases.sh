#!/usr/bin/env bash
# The example NSIS installer (examples/installer/tarnvale.nsi), built with
# makensis, run under Wine as an installer author's user would run it,
# against the simulated platform. Usage: wine_nsis_cases.sh CASE (see
# wine_lib.sh for what it needs).
# The Wine prefix, with its registry and Program Files, is shared by the
# cases: each case starts from a machine where Tarnvale never was.
source "$(dirname "$0")/wine_lib.sh"

SETUP_EXE=$WINDOWS_BUILD/TarnvaleSetup.exe
SETUP_CAPTION="Tarnvale Setup"
PRODUCT_KEY='HKLM\Software\Tarnvale'
UNINSTALL_KEYS='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
DEFAULT_FOLDER='C:\Program Files\Tarnvale'

run_installer() { # arguments
    run_setup "$WINDOWS_BUILD" "$(basename "$SETUP_EXE") $1"
}

forget_tarnvale() {
    registry delete "$PRODUCT_KEY" /f >/dev/null
    registry delete "$UNINSTALL_KEYS\Tarnvale" /f >/dev/null
    local folder
    folder=$(linux_path "$DEFAULT_FOLDER")
    rm -rf "$folder"
}

new_installer_scene() {
    new_scene
    forget_tarnvale
}

# The Add/Remove Programs entries for Tarnvale, one install folder a line.
installed_folders() {
    local keys key
    keys=$(registry_subkeys "$UNINSTALL_KEYS" Tarnvale) || return
    while IFS= read -r key; do
        [ -z "$key" ] || registry_value "$key" InstallLocation || return
    done <<<"$keys"
}

expect_registry_value() { # key name expected what
    local value
    value=$(registry_value "$1" "$2")
    expect_eq "$value" "$3" "$4"
}

expect_installed_folders() { # expected what
    local folders
    folders=$(installed_folders)
    expect_eq "$folders" "$1" "$2"
}

expect_installed_in() { # Windows folder
    expect_eq "$(registration_of Qzvk | sed -n 's/^name=//p')" "$1\\TarnvaleSync.dll" "registered name"
    local folder
    folder=$(linux_path "$1")
    [ -f "$folder/TarnvaleSync.dll" ] || fail "TarnvaleSync.dll not installed in $1"
    expect_installed_folders "$1" "Add/Remove Programs entry"
    expect_registry_value "$PRODUCT_KEY" InstallDir "$1" "install folder key"
    expect_registry_value "$UNINSTALL_KEYS\Tarnvale" QuietUninstallString "\"$1\\Uninstall.exe\" /S" \
        "quiet uninstall command"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

# _?= keeps the uninstaller in place, so that its exit status is its own.
run_uninstaller() { # Windows folder
    local folder
    folder=$(linux_path "$1")
    run_setup "$folder" "Uninstall.exe /S _?=$1"
}

expect_uninstalled_from() { # Windows folder
    expect_eq "$STATUS" 0 "uninstaller exit status"
    local folder
    folder=$(linux_path "$1")
    [ ! -e "$folder/TarnvaleSync.dll" ] || fail "TarnvaleSync.dll left behind"
    expect_installed_folders "" "Add/Remove Programs entry removed"
    expect_registry_value "$PRODUCT_KEY" InstallDir "" "install folder key removed"
}

case_silent_install_to_the_default_folder() {
    new_installer_scene
    run_installer /S
    expect_eq "$STATUS" 0 "installer exit status"
    expect_installed_in "$DEFAULT_FOLDER"
    run_uninstaller "$DEFAULT_FOLDER"
    expect_uninstalled_from "$DEFAULT_FOLDER"
    expect_eq "$(registration_of Qzvk)" "" "registration removed"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box at all"
}

# An upgrade: the second setup finds the first one's folder and replaces it.
case_second_install_replaces_the_first() {
    new_installer_scene
    local first
    first=$(windows_path "$WORK/My Programs/Tarnvale")
    run_installer "/S /D=$first"
    expect_eq "$STATUS" 0 "first installer exit status"
    run_installer /S
    expect_eq "$STATUS" 0 "second installer exit status"
    expect_installed_in "$first"
    expect_eq "$(grep -c '^\[conduit ' "$HOTSYNC/hotsync-state.txt")" 1 "one registration"
    local default_folder
    default_folder=$(linux_path "$DEFAULT_FOLDER")
    [ ! -e "$default_folder" ] || fail "the second install made a folder of its own"
    run_uninstaller "$first"
    expect_uninstalled_from "$first"
}

case_uninstall_after_hotsync_is_gone() {
    new_installer_scene
    local folder
    folder=$(windows_path "$WORK/Programs/Tarnvale")
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "installer exit status"
    rm -r "$HOTSYNC"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
}

case_silent_failure_keeps_the_reason() {
    new_installer_scene
    sim register "$(windows_path "$HOTSYNC")" Qzvk 'C:\old\TarnvaleSync.dll'
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_installer "/S /LOG=$(windows_path "$WORK/setup.log") /D=$(windows_path "$WORK/My Programs/Tarnvale")"
    expect_eq "$STATUS" 2 "installer exit status"
    expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box"
    local log
    log=$(tr -d '\r' <"$WORK/setup.log" 2>/dev/null || true)
    expect_contains "$log" $'exit status 2\nError: HotSync in progress!\n' "tarnset's status and message in the log"
    expect_eq "$(tail -n 1 <<<"$log")" "exit status 2" "setup's own exit status, last in the log"
    [ ! -e "$WORK/My Programs/Tarnvale" ] || fail "setup left its folder behind: $(ls -A "$WORK/My Programs/Tarnvale")"
    expect_installed_folders "" "no Add/Remove Programs entry"
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=C:\\old\\TarnvaleSync.dll' "earlier registration untouched"
}

# A folder too long for tarnset to join with the DLL's name: a silent setup
# refuses it with its reason before it copies anything. (A drive root, which
# would reach tarnset as "C:\", the C runtime's escaped quote, is one NSIS
# itself never installs to.)
case_refuses_a_folder_tarnset_cannot_take() {
    new_installer_scene
    # 250 characters: too long for tarnset, short enough for NSIS itself.
    local folder=$WORK/x
    while [ "${#folder}" -lt 248 ]; do folder+=x; done # and "Z:" before it
    run_installer "/S /LOG=$(windows_path "$WORK/setup.log") /D=$(windows_path "$folder")"
    expect_eq "$STATUS" 2 "installer exit status"
    expect_contains "$(tr -d '\r' <"$WORK/setup.log")" "Choose a folder of at most 243 characters." "reason in the log"
    [ ! -e "$folder" ] || fail "setup made the folder"
    expect_eq "$(registration_of Qzvk)" "" "nothing registered"
}

case_interactive_failure_shows_the_box() {
    new_installer_scene
    sim register "$(windows_path "$HOTSYNC")" Qzvk 'C:\old\TarnvaleSync.dll'
    sim set "$(windows_path "$HOTSYNC")" syncing
    start_setup "$SETUP_EXE" "/D=$(windows_path "$WORK/Programs/Tarnvale")"
    local window
    # Setup makes its window before it shows it; only a shown one takes the focus.
    window=$(timeout 120 xdotool search --sync --onlyvisible --limit 1 --name "^$SETUP_CAPTION" || true)
    [ -n "$window" ] || { kill "$SETUP_PID" || true; fail "setup showed no window"; }
    # The directory page: Install is its default button.
    xdotool windowfocus --sync "$window" key Return
    check_and_dismiss_box $'Error: HotSync in progress!\n' "$SETUP_PID"
    local setup_box
    setup_box=$(timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$SETUP_CAPTION" 150 press-ok | tr -d '\r' || true)
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    expect_contains "$setup_box" "text: A HotSync synchronisation is in progress. Run setup again when it has finished.
icon: hand
buttons: OK" "setup's own message"
    expect_eq "$STATUS" 2 "installer exit status"
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=C:\\old\\TarnvaleSync.dll' "earlier registration untouched"
    [ ! -e "$WORK/Programs/Tarnvale" ] || fail "setup left its folder behind"
}

run_wine_case "$1"
