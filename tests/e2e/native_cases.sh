#!/usr/bin/env bash
# End-to-end cases for the native build: the real tarnset process against the
# simulated HotSync platform. Usage: native_cases.sh CASE
# Needs TARNSET and HOTSYNC_SIM. The warning box is a line on standard error.
# TARNSET_RUNNER, if set, is a command that runs the tool, such as valgrind.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/native_run_lib.sh"

INSTALLED_LINE=$'Conduit Tarnvale installed sucessfully\n'
UNINSTALLED_LINE=$'Conduit Tarnvale uninstalled\n'

case_usage() {
    new_scene
    local usage=$'Invalid parameters\nUsage install:\n  TARNSET <conduit dll dir>\nUsage uninstall:\n  TARNSET /u\n'
    run_tarnset
    expect_run 255 "$usage" ""
    run_tarnset /u extra
    expect_run 255 "$usage" ""
    # The silent switch without its folder: no box that nobody would see.
    run_tarnset /s
    expect_run 255 "$usage" ""
    expect_no_library_call
}

case_install_over_earlier_registration() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_eq "$(registration_of Qzvk)" "$(expected_registration "$INSTALLER/TarnvaleSync.dll")" "stored registration"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    expect_journal_contains 'CmRemoveConduitByCreatorID("Qzvk") = 0' "earlier registration removed"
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
    reading=$(registration_of Qzvk)
    expect_eq "$reading" "" "registration removed"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
}

EARLIER_REGISTRATION=$'type=1\nname=/old/TarnvaleSync.dll'

expect_manager_untouched() {
    expect_journal_lacks "HsSetAppStatus" "manager never asked to close or start"
    expect_eq "$(manager_state)" 1 "HotSync Manager left running"
}

# Each line: the setting that makes the HotSync Manager look busy, a
# synchronisation or a status word never written (a misbehaviour: hence the
# adversarial_ name, which runs it under memcheck too). Both modes refuse with
# 2 before they change anything, in a box or, with /s, on standard error.
case_adversarial_synchronisation_refusals() {
    local setting argument
    while read -r -a setting; do
        new_scene
        sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
        sim set "$HOTSYNC" "${setting[@]}"
        for argument in /u "$INSTALLER"; do
            run_tarnset "$argument"
            expect_run 2 "" $'ZevaRiva.dll: Error: HotSync in progress!\n'
            run_tarnset /s "$argument"
            expect_run 2 "" $'Error: HotSync in progress!\n'
        done
        expect_eq "$(registration_of Qzvk)" "$EARLIER_REGISTRATION" "registration untouched (${setting[*]})"
        expect_manager_untouched
        end_scene
    done <<'LIST'
syncing
sync-status unwritten
LIST
}

# A synchronisation that ends after it has been seen a number of times, as
# one that ends between two runs of an installer: each run before refuses.
case_synchronisation_that_ends_between_runs() {
    new_scene
    sim set "$HOTSYNC" syncing
    sim set "$HOTSYNC" sync-checks 2
    expect_contains "$("$HOTSYNC_SIM" show "$HOTSYNC")" "HotSync Manager: running, synchronising, ends after 2 checks" \
        "the synchronisation shown"
    for _ in 1 2; do
        run_tarnset /s "$INSTALLER"
        expect_run 2 "" $'Error: HotSync in progress!\n'
    done
    run_tarnset /s "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_contains "$("$HOTSYNC_SIM" show "$HOTSYNC")" "HotSync Manager: running, idle" "the synchronisation over"
}

case_silent_runs_report_success_on_standard_output() {
    new_scene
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
    expect_eq "$(registration_of Qzvk)" "$EARLIER_REGISTRATION" "registration kept"
    expect_no_library_call
}

case_condmgr_missing_from_installer() {
    new_scene
    rm "$INSTALLER/CondMgr.dll"
    run_tarnset "$INSTALLER"
    expect_run 1 "" $'ZevaRiva.dll: Error: CondMgr.dll not included with installer!\n'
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
    expect_journal_lacks "HsSetAppStatus" "nothing requested"

    sim set "$HOTSYNC" running
    sim set "$HOTSYNC" close-checks 2
    sim set "$HOTSYNC" start-checks 2
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    expect_eq "$(manager_state)" 1 "a running manager is running again"
    local order
    read_journal
    order=$(grep -o -E 'HsSetAppStatus\([01], 0\)|CmRemoveConduitByCreatorID' <<<"$JOURNAL" | tr '\n' ' ' || true)
    expect_contains "$order" "HsSetAppStatus(0, 0) CmRemoveConduitByCreatorID HsSetAppStatus(1, 0)" \
        "removal happens while the manager is closed"
}

case_hotsync_copy_preferred() {
    new_scene
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_journal_contains "$HOTSYNC/CondMgr.dll CmInstallCreator" "HotSync copy answers"
    expect_journal_contains "$INSTALLER/CondMgr.dll CmGetHotSyncExecPath" "installer copy asked first"
    expect_journal_lacks "$INSTALLER/CondMgr.dll CmInstallCreator" "installer copy not used"

    rm "$HOTSYNC/CondMgr.dll" "$HOTSYNC/hotsync-journal.log"
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    expect_journal_contains "$INSTALLER/CondMgr.dll CmRemoveConduitByCreatorID" "installer copy answers"
}

case_hsapi_only_in_installer() {
    new_scene
    mv "$HOTSYNC/HsApi.dll" "$INSTALLER/HsApi.dll"
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_journal_contains "$INSTALLER/HsApi.dll HsSetAppStatus(0, 0)" "installer's HsApi.dll used"
    rm "$INSTALLER/HsApi.dll"
    run_tarnset /u
    expect_run 3 "" $'ZevaRiva.dll: Error: HSAPI.dll not found!\n'
}

case_failing_setter() {
    new_scene
    sim fail "$HOTSYNC" CmSetCreatorRemote -1008
    run_tarnset "$INSTALLER"
    expect_run 1 "" $'ZevaRiva.dll: Error: Conduit Manager, unable to set conduit value!\n'
    expect_eq "$(registration_of Qzvk)" \
        "$(expected_registration "$INSTALLER/TarnvaleSync.dll" | grep -E '^(type|directory|file|name)=')" \
        "values stored before the failing setter"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

# Each line: how the simulated install is broken (the adversarial_ name runs
# it under memcheck too). Without a readable state the Conduit Manager cannot
# say where the HotSync Manager is: exit status 3 in both modes (an
# uninstaller goes on), and nobody makes up a fresh state. A HotSync folder
# removed is a HotSync Manager uninstalled.
case_adversarial_broken_install_is_no_hotsync() {
    local change argument before
    while read -r change; do
        new_scene
        eval "$change"
        before=$(od -c "$HOTSYNC/hotsync-state.txt" 2>&1 || true)
        for argument in /u "$INSTALLER"; do
            run_tarnset "$argument"
            expect_run 3 "" $'ZevaRiva.dll: Error: Conduit Manager, unable to access registry!\n'
            run_tarnset /s "$argument"
            expect_run 3 "" $'Error: Conduit Manager, unable to access registry!\n'
        done
        expect_eq "$(od -c "$HOTSYNC/hotsync-state.txt" 2>&1 || true)" "$before" "state as it was after: $change"
        end_scene
    done <<'LIST'
rm -r "$HOTSYNC"
echo "this is not a state file" >>"$HOTSYNC/hotsync-state.txt"
printf 'manager.running=1\n' >"$HOTSYNC/hotsync-state.txt"
rm "$HOTSYNC/hotsync-state.txt"
LIST
}

# Each line: what happens while the removal runs (a hotsync-sim setting), @,
# the exit status and the message. The removal has gone through, so the
# earlier registration is gone; the installation refuses before it loads a
# library, so nothing is registered and the manager runs as before.
case_world_changes_while_the_removal_runs() {
    local setting status message
    while IFS='@' read -r setting status message; do
        new_scene
        sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
        eval "sim set \"\$HOTSYNC\" $setting"
        run_tarnset "$INSTALLER"
        expect_run "$status" "" "ZevaRiva.dll: $message"$'\n'
        expect_journal_contains 'CmRemoveConduitByCreatorID("Qzvk") = 0' "the removal ran ($setting)"
        expect_journal_lacks "CmInstallCreator" "nothing registered ($setting)"
        reading=$(registration_of Qzvk)
        expect_eq "$reading" "" "earlier registration gone ($setting)"
        expect_eq "$(manager_state)" 1 "HotSync Manager running again ($setting)"
        end_scene
    done <<'LIST'
delete-on-removal "$INSTALLER/TarnvaleSync.dll"@1@Error: conduit dll not found!
sync-on-removal@2@Error: HotSync in progress!
LIST
}

# The simulated removal takes its file once, as a virus scanner would: put
# back, the file is found by the next run, which registers it.
case_a_file_taken_by_the_removal_can_be_put_back() {
    new_scene
    sim set "$HOTSYNC" delete-on-removal "$INSTALLER/TarnvaleSync.dll"
    run_tarnset "$INSTALLER"
    expect_eq "$STATUS" 1 "exit status while the file is gone"
    : >"$INSTALLER/TarnvaleSync.dll"
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_contains "$(registration_of Qzvk)" "name=$INSTALLER/TarnvaleSync.dll" "registered once put back"
}

# Misbehaving libraries. The tool stays inside its buffers (the sanitizers and
# valgrind watch), refuses or goes on as its outcome rules say, and leaves the
# HotSync Manager as it found it.

# Any executable-path answer that still names the path: the install works.
case_adversarial_exec_path_answers() {
    local answer
    for answer in unterminated partial claims-5000; do
        new_scene
        sim set "$HOTSYNC" exec-path "$answer"
        run_tarnset "$INSTALLER"
        expect_run 0 "$INSTALLED_LINE" ""
        expect_contains "$(registration_of Qzvk)" "name=$INSTALLER/TarnvaleSync.dll" "registered with $answer"
        expect_journal_contains "$HOTSYNC/CondMgr.dll CmInstallCreator" "HotSync copy found with $answer"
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
    expect_eq "$(registration_of Qzvk)" "$EARLIER_REGISTRATION" "registration untouched"
    expect_manager_untouched
}

# 60 checks after the close request, with a pause of 500 ms after each, then
# the removal is made all the same. How often the manager was asked before
# the request is the tool's affair.
case_adversarial_manager_never_closes() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    sim set "$HOTSYNC" close-checks never
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    reading=$(registration_of Qzvk)
    expect_eq "$reading" "" "removed after the wait"
    read_journal
    local waiting asked removed
    waiting=$(sed -n '/HsSetAppStatus(0, 0)/,/CmRemoveConduitByCreatorID/p' <<<"$JOURNAL")
    expect_contains "$waiting" "CmRemoveConduitByCreatorID" "the removal after the close request"
    expect_eq "$(grep -c 'HsCheckApiStatus' <<<"$waiting")" 60 "checks between the close request and the removal"
    # Each journal line begins with its time in milliseconds, from the system
    # clock, which may be slewed: a little is allowed for it.
    asked=$(head -n 1 <<<"$waiting" | cut -d ' ' -f 1)
    removed=$(tail -n 1 <<<"$waiting" | cut -d ' ' -f 1)
    (((removed - asked) >= 29900)) || fail "the wait lasted $((removed - asked)) ms, not 60 pauses of 500 ms"
    expect_journal_lacks "HsSetAppStatus(1" "a running manager is not started"
    expect_eq "$(manager_state)" 1 "HotSync Manager still running"
}

case_adversarial_manager_never_starts() {
    new_scene
    sim set "$HOTSYNC" start-checks never
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    read_journal
    expect_eq "$(grep -c 'HsSetAppStatus(1, 0)' <<<"$JOURNAL")" 1 "start requested once"
    local after_start
    after_start=$(sed -n '/HsSetAppStatus(1, 0)/,$p' <<<"$JOURNAL" | grep -c 'HsCheckApiStatus' || true)
    expect_eq "$after_start" 60 "checks after the start request"
}

run_case "$1"
