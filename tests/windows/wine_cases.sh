#!/usr/bin/env bash
# End-to-end cases for the Windows build under Wine: tarnset.exe and the
# simulated platform's Windows DLLs, with the real warning box on an Xvfb
# display. Usage: wine_cases.sh CASE
# Needs WINE_SESSION_FILE (from wine_session.sh), WINDOWS_BUILD (the build
# folder with tarnset.exe, sim/ and box_probe.exe) and ARTEFACT_DIR.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
# shellcheck disable=SC1090
source "$WINE_SESSION_FILE"

# Windows programs that a program of the case started (tarnset.exe under a
# setup) are no jobs of this shell; they are known by the case's folder.
# It also notes whether a Wine process of the case died in the emulator.
stop_windows_programs() {
    pkill -f -- "$(basename "$WORK")" 2>/dev/null || true
    if grep -rqs -- "$EMULATOR_CRASH" "$WORK"; then
        echo crashed >"$CRASH_NOTE"
    fi
}
SCENE_CLEANUP=stop_windows_programs
# Under qemu's user-mode emulation a Wine process now and then dies in the
# emulator itself, which no case can pass; Wine reports it like this.
EMULATOR_CRASH="err:seh:segv_handler Got unexpected trap"
CRASH_NOTE=$(mktemp)
# One line per retry, kept for the whole test run.
EMULATOR_RETRIES=${EMULATOR_RETRIES:-$WINDOWS_BUILD/emulator-retries.log}
trap 'rm -f "$CRASH_NOTE"' EXIT

HOTSYNC_SIM="$(dirname "$0")/wine_hotsync_sim.sh"
export HOTSYNC_SIM WINDOWS_BUILD
TARNSET_EXE=$WINDOWS_BUILD/tarnset.exe
CAPTION=ZevaRiva.dll

# Z: is the Linux root in every Wine prefix.
windows_path() {
    local path=${1//\//\\}
    echo "Z:$path"
}

start_tarnset() { # arguments...; output in $WORK/stdout, Wine's trace in $WORK/trace
    (cd "$INSTALLER" && HOTSYNC_SIM_DIR=$(windows_path "$HOTSYNC") WINEDEBUG=+msgbox \
        timeout 300 "$WINE" "$TARNSET_EXE" "$@") >"$WORK/stdout" 2>"$WORK/trace" &
    TARNSET_PID=$!
}

finish_tarnset() {
    STATUS=0
    wait "$TARNSET_PID" || STATUS=$?
    # Standard output and standard error (Wine's trace among it) with the
    # Windows line ends made plain.
    read_exactly OUT <(tr -d '\r' <"$WORK/stdout")
    read_exactly ERR <(tr -d '\r' <"$WORK/trace")
}

# A run that must end without a box.
run_tarnset() {
    start_tarnset "$@"
    finish_tarnset
    expect_not_contains "$ERR" "trace:msgbox" "no warning box"
}

# Waits for the tool's box, checks it as it stands on the screen and
# dismisses it as a user would; fails the case if it does not appear.
# `process` is killed then, so that nothing waits on a box that never came.
check_and_dismiss_box() { # message process
    local message=$1 process=$2 window box
    box=$(timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$CAPTION" 150 | tr -d '\r' || true)
    if [ -z "$box" ] || [[ "$box" == "no box"* ]]; then
        kill "$process" 2>/dev/null || true
        fail "no box captioned $CAPTION appeared"
    fi
    # Only a mapped window can take the focus: X refuses it to one not yet shown.
    window=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name "^${CAPTION//./\\.}\$" || true)
    [ -n "$window" ] || fail "the box has no X window"
    # One case photographs its box for the README, afresh on every run.
    if [ "${PHOTOGRAPH_BOX:-}" = yes ]; then
        mkdir -p "$ARTEFACT_DIR"
        rm -f "$ARTEFACT_DIR/warning-box.png"
        import -window "$window" "$ARTEFACT_DIR/warning-box.png"
        [ -s "$ARTEFACT_DIR/warning-box.png" ] || fail "the box could not be photographed"
    fi
    xdotool windowfocus --sync "$window" key Return
    expect_eq "$box" "text: ${message//$'\n'/\\n}
icon: exclamation
buttons: OK" "the box as shown"
}

# A run that must show the box with `message`; then the run ends.
run_tarnset_with_box() { # message arguments...
    local message=$1
    shift
    start_tarnset "$@"
    check_and_dismiss_box "$message" "$TARNSET_PID"
    finish_tarnset
    expect_contains "$ERR" "MSGBOX_OnInit L\"${message//$'\n'/\\n}\"" "message box trace"
}

USAGE=$'Invalid parameters\nUsage install:\n  TARNSET <conduit dll dir>\nUsage uninstall:\n  TARNSET /u\n'
INSTALLED_LINE=$'Conduit Tarnvale installed sucessfully\n'
UNINSTALLED_LINE=$'Conduit Tarnvale uninstalled\n'

case_usage() {
    new_scene
    run_tarnset
    expect_eq "$STATUS" 255 "exit status (-1)"
    expect_eq "$OUT" "$USAGE" "usage text"
    run_tarnset /u two
    expect_eq "$STATUS" 255 "exit status (-1)"
}

case_install_and_uninstall() {
    new_scene
    sim register "$(windows_path "$HOTSYNC")" Qzvk 'C:\old\TarnvaleSync.dll'
    local directory
    directory=$(windows_path "$INSTALLER")
    run_tarnset "$directory"
    expect_eq "$STATUS" 0 "exit status"
    expect_eq "$OUT" "$INSTALLED_LINE" "standard output"
    expect_eq "$(registration_of Qzvk)" "type=1
directory=Tarnvale
file=TarnvaleData.csv
info=
integrate=0
module=Tarnvale
name=$directory\\TarnvaleSync.dll
priority=2
remote=TarnvaleData" "stored registration"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"

    run_tarnset "$directory\\"
    expect_contains "$(registration_of Qzvk)" "name=$directory\\\\TarnvaleSync.dll" "name exactly as typed"

    run_tarnset /u
    expect_eq "$STATUS" 0 "exit status"
    expect_eq "$OUT" "$UNINSTALLED_LINE" "standard output"
    expect_eq "$(registration_of Qzvk)" "" "registration removed"
}

case_directory_without_dll() {
    new_scene
    sim register "$(windows_path "$HOTSYNC")" Qzvk 'C:\old\TarnvaleSync.dll'
    run_tarnset_with_box $'Error: conduit dll not found!\n' "$(windows_path "$WORK/mistyped")"
    expect_eq "$STATUS" 1 "exit status"
    expect_eq "$OUT" "" "standard output"
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=C:\\old\\TarnvaleSync.dll' "registration kept"
}

case_condmgr_missing_from_installer() {
    new_scene
    rm "$INSTALLER/CondMgr.dll"
    run_tarnset_with_box $'Error: CondMgr.dll not included with installer!\n' /u
    expect_eq "$STATUS" 1 "exit status"
    expect_eq "$OUT" "" "standard output"
}

case_hotsync_copy_preferred() {
    new_scene
    run_tarnset "$(windows_path "$INSTALLER")"
    expect_eq "$STATUS" 0 "exit status"
    local journal_text
    journal_text=$(journal)
    expect_contains "$journal_text" "$(windows_path "$HOTSYNC")\\CondMgr.dll CmInstallCreator" "HotSync copy answers"
    expect_contains "$journal_text" "$(windows_path "$INSTALLER")\\CondMgr.dll CmGetHotSyncExecPath" \
        "installer copy asked first"
}

case_synchronisation_in_progress() {
    new_scene
    PHOTOGRAPH_BOX=yes
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_tarnset_with_box $'Error: HotSync in progress!\n' /u
    expect_eq "$STATUS" 2 "exit status: run again later"
    expect_eq "$OUT" "" "standard output"
    expect_not_contains "$(journal)" "HsSetAppStatus" "manager never asked to close"
}

# A silent run nobody watches: the message on standard error, no box, and the
# run ends by itself (a box would hold it until the time limit).
case_silent_failure_shows_no_box() {
    new_scene
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_tarnset /s /u
    # 2, not the time limit's 124: it ended by itself.
    expect_eq "$STATUS" 2 "exit status"
    expect_eq "$OUT" "" "standard output"
    expect_contains "$ERR" $'Error: HotSync in progress!\n' "message on standard error"
    expect_eq "$(xdotool search --name "^${CAPTION//./\\.}\$" 2>/dev/null)" "" "no window captioned $CAPTION"
}

# The HotSync Manager was uninstalled: its Conduit Manager cannot say where it
# was, and the exit status tells an uninstaller so.
case_hotsync_uninstalled() {
    new_scene
    rm -r "$HOTSYNC"
    run_tarnset /s /u
    expect_eq "$STATUS" 3 "exit status: no HotSync installation"
    expect_contains "$ERR" $'Error: Conduit Manager, unable to access registry!\n' "message on standard error"
}

# A slice of the misbehaving libraries, on the 32-bit build.
case_adversarial_exec_path_unterminated() {
    new_scene
    sim set "$(windows_path "$HOTSYNC")" exec-path unterminated
    run_tarnset "$(windows_path "$INSTALLER")"
    expect_eq "$STATUS" 0 "exit status"
    expect_eq "$OUT" "$INSTALLED_LINE" "standard output"
    expect_contains "$(journal)" "$(windows_path "$HOTSYNC")\\CondMgr.dll CmInstallCreator" "HotSync copy found"
}

# A length of -1: no separator at the first character of a Windows path, so
# the whole answer counts as the directory, which holds no HsApi.dll.
case_adversarial_exec_path_negative_length() {
    new_scene
    sim set "$(windows_path "$HOTSYNC")" exec-path claims-minus-1
    run_tarnset_with_box $'Error: HSAPI.dll not found!\n' /u
    expect_eq "$STATUS" 3 "exit status: no HotSync installation"
    expect_not_contains "$(journal)" "HsSetAppStatus" "manager never asked to close"
}

case_adversarial_status_word_never_written() {
    new_scene
    sim set "$(windows_path "$HOTSYNC")" sync-status unwritten
    run_tarnset /s "$(windows_path "$INSTALLER")"
    expect_eq "$STATUS" 2 "exit status"
    expect_contains "$ERR" "Error: HotSync in progress!" "message on standard error"
    expect_not_contains "$(journal)" "HsSetAppStatus" "manager never asked to close"
}

# The example installer, built with makensis, run as an installer author's
# user would run it. Sets STATUS; Wine's message box trace is in $WORK/setup-trace.
# The Wine prefix, with its registry and Program Files, is shared by the
# cases: each installer case starts from a machine where Tarnvale never was.
SETUP_EXE=$WINDOWS_BUILD/TarnvaleSetup.exe
SETUP_CAPTION="Tarnvale Setup"
PRODUCT_KEY='HKLM\Software\Tarnvale'
UNINSTALL_KEYS='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
DEFAULT_FOLDER='C:\Program Files\Tarnvale'

start_setup() { # program arguments...
    (cd "$WORK" && HOTSYNC_SIM_DIR=$(windows_path "$HOTSYNC") WINEDEBUG=+msgbox \
        timeout 300 "$WINE" "$@") >/dev/null 2>"$WORK/setup-trace" &
    SETUP_PID=$!
}

# Runs a setup program with a raw command line, as Windows hands it over.
# NSIS reads /D= and _?= to the end of the line, spaces included, but wine
# would quote an argument with spaces; cmd passes the line on as it is. The
# program is named from its own folder, so that only the line reaches cmd.
run_setup() { # folder command-line
    STATUS=0
    (cd "$1" && HOTSYNC_SIM_DIR=$(windows_path "$HOTSYNC") WINEDEBUG=+msgbox \
        timeout 300 "$WINE" cmd /c "$2") >/dev/null 2>"$WORK/setup-trace" || STATUS=$?
}

run_installer() { # arguments
    run_setup "$WINDOWS_BUILD" "$(basename "$SETUP_EXE") $1"
}

# The folder a Windows path names, on the Linux side.
linux_path() {
    local path=${1//\\//}
    case "$path" in
    Z:*) echo "${path#Z:}" ;;
    C:*) echo "$WINEPREFIX/drive_c${path#C:}" ;;
    *) fail "no Linux path for $1" ;;
    esac
}

registry() { # reg arguments...
    timeout 120 "$WINE" reg "$@" 2>/dev/null | tr -d '\r' || true
}

# A value of the registry, or nothing when it is not there.
registry_value() { # key name
    registry query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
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
    local key
    for key in $(registry query "$UNINSTALL_KEYS" | grep -i 'Tarnvale' | tr ' ' '?'); do
        registry_value "${key//\?/ }" InstallLocation
    done
}

expect_installed_in() { # Windows folder
    expect_eq "$(registration_of Qzvk | sed -n 's/^name=//p')" "$1\\TarnvaleSync.dll" "registered name"
    local folder
    folder=$(linux_path "$1")
    [ -f "$folder/TarnvaleSync.dll" ] || fail "TarnvaleSync.dll not installed in $1"
    expect_eq "$(installed_folders)" "$1" "Add/Remove Programs entry"
    expect_eq "$(registry_value "$PRODUCT_KEY" InstallDir)" "$1" "install folder key"
    expect_eq "$(registry_value "$UNINSTALL_KEYS\Tarnvale" QuietUninstallString)" "\"$1\\Uninstall.exe\" /S" \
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
    expect_eq "$(installed_folders)" "" "Add/Remove Programs entry removed"
    expect_eq "$(registry_value "$PRODUCT_KEY" InstallDir)" "" "install folder key removed"
}

case_installer_silent_install_to_the_default_folder() {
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
case_installer_second_install_replaces_the_first() {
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

case_installer_uninstall_after_hotsync_is_gone() {
    new_installer_scene
    local folder
    folder=$(windows_path "$WORK/Programs/Tarnvale")
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "installer exit status"
    rm -r "$HOTSYNC"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
}

case_installer_silent_failure_keeps_the_reason() {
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
    expect_eq "$(installed_folders)" "" "no Add/Remove Programs entry"
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=C:\\old\\TarnvaleSync.dll' "earlier registration untouched"
}

# A folder too long for tarnset to join with the DLL's name: a silent setup
# refuses it with its reason before it copies anything. (A drive root, which
# would reach tarnset as "C:\", the C runtime's escaped quote, is one NSIS
# itself never installs to.)
case_installer_refuses_a_folder_tarnset_cannot_take() {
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

case_installer_interactive_failure_shows_the_box() {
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

# The Windows build of the simulated platform keeps its state whole when
# several processes change it at once: Windows file locking, under Wine.
case_concurrent_changes_keep_everything() {
    new_scene
    local rounds=4 pids=() writer hotsync
    hotsync=$(windows_path "$HOTSYNC")
    for writer in A B; do
        (for ((i = 0; i < rounds; i++)); do
            "$HOTSYNC_SIM" register "$HOTSYNC" "$writer$(printf '%03d' "$i")" "C:\\$writer\\$i" >/dev/null ||
                echo "register $writer $i failed" >>"$WORK/errors"
        done) &
        pids+=($!)
    done
    (for argument in "$(windows_path "$INSTALLER")" /u; do
        (cd "$INSTALLER" && HOTSYNC_SIM_DIR=$hotsync timeout 300 "$WINE" "$TARNSET_EXE" /s "$argument") >/dev/null ||
            echo "tarnset $argument failed" >>"$WORK/errors"
    done) &
    pids+=($!)
    await_writers_while_reading "${pids[@]}"
    expect_eq "$(grep -c '^\[conduit [AB][0-9]*\]' "$HOTSYNC/hotsync-state.txt")" $((2 * rounds)) "registrations kept"
    expect_eq "$(registration_of Qzvk)" "" "the tool's last run removed its registration"
    expect_eq "$(manager_state)" 1 "HotSync Manager running"
}

# A case runs in a subshell of its own with set -e, as a plain command: bash
# would not stop at a failed step of a case run as a condition. Only a run in
# which a Wine process died in the emulator is tried once more, and never
# quietly: each such retry is added to $EMULATOR_RETRIES, which the test
# command reports. Any other failure stands, and so does a second death.
set +e
(set -e; "case_$1")
status=$?
if [ "$status" -ne 0 ] && [ -s "$CRASH_NOTE" ]; then
    echo "NOTE: a Wine process of $1 died in the emulator ($EMULATOR_CRASH); trying the case once more"
    echo "$1" >>"$EMULATOR_RETRIES"
    : >"$CRASH_NOTE"
    (set -e; "case_$1")
    status=$?
fi
set -e
[ "$status" -eq 0 ] || exit 1
echo "PASS: $1"
