#!/usr/bin/env bash
# End-to-end cases for the native build: the real tarnset process against the
# simulated HotSync platform. Usage: native_cases.sh CASE
# Needs TARNSET and HOTSYNC_SIM. The warning box is a line on standard error.
# TARNSET_RUNNER, if set, is a command that runs the tool, such as valgrind.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/run_native.sh"

INSTALLED_LINE=$'Conduit Tarnvale installed sucessfully\n'
UNINSTALLED_LINE=$'Conduit Tarnvale uninstalled\n'

case_usage() {
    new_scene
    local usage=$'Invalid parameters\nUsage install:\n  TARNSET <conduit dll dir>\nUsage uninstall:\n  TARNSET /u\n'
    run_tarnset
    expect_run 255 "$usage" ""
    run_tarnset /u extra
    expect_run 255 "$usage" ""
    expect_eq "$(journal)" "" "no library was called"
}

case_install_over_earlier_registration() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_eq "$(registration_of Qzvk)" "type=1
directory=Tarnvale
file=TarnvaleData.csv
info=
integrate=0
module=Tarnvale
name=$INSTALLER/TarnvaleSync.dll
priority=2
remote=TarnvaleData" "stored registration"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    expect_contains "$(journal)" 'CmRemoveConduitByCreatorID("Qzvk") = 0' "earlier registration removed"
}

case_name_is_stored_as_typed() {
    new_scene
    run_tarnset ./
    expect_run 0 "$INSTALLED_LINE" ""
    expect_contains "$(registration_of Qzvk)" "name=.//TarnvaleSync.dll" "relative name with doubled separator"
}

case_uninstall() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    expect_eq "$(registration_of Qzvk)" "" "registration removed"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
}

case_synchronisation_in_progress() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    sim set "$HOTSYNC" syncing
    for argument in /u "$INSTALLER"; do
        run_tarnset "$argument"
        expect_run 2 "" $'ZevaRiva.dll: Error: HotSync in progress!\n'
    done
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=/old/TarnvaleSync.dll' "registration untouched"
    expect_not_contains "$(journal)" "HsSetAppStatus" "manager never asked to close"
    expect_eq "$(manager_state)" 1 "HotSync Manager left running"
}

case_silent_runs_report_on_standard_error() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    sim set "$HOTSYNC" syncing
    run_tarnset /s /u
    expect_run 2 "" $'Error: HotSync in progress!\n'
    run_tarnset /s "$INSTALLER"
    expect_run 2 "" $'Error: HotSync in progress!\n'
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=/old/TarnvaleSync.dll' "registration untouched"
    sim set "$HOTSYNC" idle
    run_tarnset /s "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    run_tarnset /s /u
    expect_run 0 "$UNINSTALLED_LINE" ""
}

case_directory_without_dll_keeps_registration() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    run_tarnset "$WORK/mistyped"
    expect_run 1 "" $'ZevaRiva.dll: Error: conduit dll not found!\n'
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=/old/TarnvaleSync.dll' "registration kept"
    expect_eq "$(journal)" "" "no library was called"
}

case_condmgr_missing_from_installer() {
    new_scene
    rm "$INSTALLER/CondMgr.dll"
    run_tarnset "$INSTALLER"
    expect_run 1 "" $'ZevaRiva.dll: Error: CondMgr.dll not included with installer!\n'
}

# Once the HotSync Manager is uninstalled, its Conduit Manager cannot say where
# it was: exit status 3, in both modes, so that an uninstaller can go on.
case_hotsync_uninstalled() {
    new_scene
    rm -r "$HOTSYNC"
    for argument in /u "$INSTALLER"; do
        run_tarnset /s "$argument"
        expect_run 3 "" $'Error: Conduit Manager, unable to access registry!\n'
    done
}

# A library answering one of the tool's own numbers in a registration call
# fails the run (1) with that number's message; only the tool's own findings
# mean "busy" (2) or "no HotSync" (3).
case_library_answers_are_ordinary_failures() {
    new_scene
    sim fail "$HOTSYNC" CmRemoveConduitByCreatorID -1205
    run_tarnset /s /u
    expect_run 1 "" $'Error: HotSync in progress!\n'
    sim fail "$HOTSYNC" CmRemoveConduitByCreatorID 0
    sim fail "$HOTSYNC" CmSetCreatorFile -1203
    run_tarnset /s "$INSTALLER"
    expect_run 1 "" $'Error: HSAPI.dll not found!\n'
}

case_manager_running_or_not() {
    new_scene
    sim set "$HOTSYNC" stopped
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_eq "$(manager_state)" 0 "a stopped manager stays stopped"
    expect_not_contains "$(journal)" "HsSetAppStatus" "nothing requested"

    sim set "$HOTSYNC" running
    sim set "$HOTSYNC" close-checks 2
    sim set "$HOTSYNC" start-checks 2
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    expect_eq "$(manager_state)" 1 "a running manager is running again"
    local order
    order=$(journal | grep -o -E 'HsSetAppStatus\([01], 0\)|CmRemoveConduitByCreatorID' | tr '\n' ' ' || true)
    expect_contains "$order" "HsSetAppStatus(0, 0) CmRemoveConduitByCreatorID HsSetAppStatus(1, 0)" \
        "removal happens while the manager is closed"
}

case_hotsync_copy_preferred() {
    new_scene
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_contains "$(journal)" "$HOTSYNC/CondMgr.dll CmInstallCreator" "HotSync copy answers"
    expect_contains "$(journal)" "$INSTALLER/CondMgr.dll CmGetHotSyncExecPath" "installer copy asked first"
    expect_not_contains "$(journal)" "$INSTALLER/CondMgr.dll CmInstallCreator" "installer copy not used"

    rm "$HOTSYNC/CondMgr.dll" "$HOTSYNC/hotsync-journal.log"
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    expect_contains "$(journal)" "$INSTALLER/CondMgr.dll CmRemoveConduitByCreatorID" "installer copy answers"
}

case_hsapi_only_in_installer() {
    new_scene
    mv "$HOTSYNC/HsApi.dll" "$INSTALLER/HsApi.dll"
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_contains "$(journal)" "$INSTALLER/HsApi.dll HsSetAppStatus(0, 0)" "installer's HsApi.dll used"
    rm "$INSTALLER/HsApi.dll"
    run_tarnset /u
    expect_run 3 "" $'ZevaRiva.dll: Error: HSAPI.dll not found!\n'
}

case_failing_setter() {
    new_scene
    sim fail "$HOTSYNC" CmSetCreatorRemote -1008
    run_tarnset "$INSTALLER"
    expect_run 1 "" $'ZevaRiva.dll: Error: Conduit Manager, unable to set conduit value!\n'
    expect_eq "$(registration_of Qzvk)" "type=1
directory=Tarnvale
file=TarnvaleData.csv
name=$INSTALLER/TarnvaleSync.dll" "values stored before the failing setter"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

case_unreadable_state() {
    new_scene
    echo "this is not a state file" >>"$HOTSYNC/hotsync-state.txt"
    run_tarnset /u
    expect_run 3 "" $'ZevaRiva.dll: Error: Conduit Manager, unable to access registry!\n'
    expect_contains "$(cat "$HOTSYNC/hotsync-state.txt")" "this is not a state file" "state not reset"
}

# Misbehaving libraries. The tool stays inside its buffers (the sanitizers and
# valgrind watch), refuses or goes on as its outcome rules say, and leaves the
# HotSync Manager as it found it.

ADVERSARIAL_REGISTRATION="type=1
name=/old/TarnvaleSync.dll"

expect_manager_untouched() {
    expect_not_contains "$(journal)" "HsSetAppStatus" "manager never asked to close or start"
    expect_eq "$(manager_state)" 1 "HotSync Manager left running"
}

# Any executable-path answer that still names the path: the install works.
case_adversarial_exec_path_answers() {
    local answer
    for answer in unterminated partial claims-5000; do
        new_scene
        sim set "$HOTSYNC" exec-path "$answer"
        run_tarnset "$INSTALLER"
        expect_run 0 "$INSTALLED_LINE" ""
        expect_contains "$(registration_of Qzvk)" "name=$INSTALLER/TarnvaleSync.dll" "registered with $answer"
        expect_contains "$(journal)" "$HOTSYNC/CondMgr.dll CmInstallCreator" "HotSync copy found with $answer"
        expect_eq "$(manager_state)" 1 "HotSync Manager running again with $answer"
        end_scene
    done
}

# A length of -1: the scan starts at the first character, which is the root
# separator here, so the HotSync directory is empty and HsApi.dll is nowhere.
case_adversarial_exec_path_negative_length() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    sim set "$HOTSYNC" exec-path claims-minus-1
    run_tarnset /u
    expect_run 3 "" $'ZevaRiva.dll: Error: HSAPI.dll not found!\n'
    expect_eq "$(registration_of Qzvk)" "$ADVERSARIAL_REGISTRATION" "registration untouched"
    expect_manager_untouched
}

case_adversarial_status_word_never_written() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    sim set "$HOTSYNC" sync-status unwritten
    for argument in /u "$INSTALLER"; do
        run_tarnset "$argument"
        expect_run 2 "" $'ZevaRiva.dll: Error: HotSync in progress!\n'
    done
    expect_eq "$(registration_of Qzvk)" "$ADVERSARIAL_REGISTRATION" "registration untouched"
    expect_manager_untouched
}

# 60 checks, 500 ms apart, then the removal is made all the same.
case_adversarial_manager_never_closes() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    sim set "$HOTSYNC" close-checks never
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    expect_eq "$(registration_of Qzvk)" "" "removed after the wait"
    expect_eq "$(journal | grep -c 'HsCheckApiStatus')" 64 "checks: 3 before the request, 60 after, 1 to resume"
    expect_not_contains "$(journal)" "HsSetAppStatus(1" "a running manager is not started"
    expect_eq "$(manager_state)" 1 "HotSync Manager still running"
}

case_adversarial_manager_never_starts() {
    new_scene
    sim set "$HOTSYNC" start-checks never
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    expect_eq "$(journal | grep -c 'HsSetAppStatus(1, 0)')" 1 "start requested once"
    local after_start
    after_start=$(journal | sed -n '/HsSetAppStatus(1, 0)/,$p' | grep -c 'HsCheckApiStatus' || true)
    expect_eq "$after_start" 60 "checks after the start request"
}

case_adversarial_state_corrupt_or_missing() {
    new_scene
    printf 'manager.running=1\n' >"$HOTSYNC/hotsync-state.txt"
    run_tarnset /u
    expect_run 3 "" $'ZevaRiva.dll: Error: Conduit Manager, unable to access registry!\n'
    expect_eq "$(cat "$HOTSYNC/hotsync-state.txt")" "manager.running=1" "state not replaced"
    rm "$HOTSYNC/hotsync-state.txt"
    run_tarnset "$INSTALLER"
    expect_run 3 "" $'ZevaRiva.dll: Error: Conduit Manager, unable to access registry!\n'
    [ ! -e "$HOTSYNC/hotsync-state.txt" ] || fail "a missing state was made up"
}

"case_$1"
echo "PASS: $1"
