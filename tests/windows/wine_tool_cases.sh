#!/usr/bin/env bash
# End-to-end cases for the Windows build under Wine: tarnset.exe and the
# simulated platform's Windows DLLs, with the real warning box on an Xvfb
# display. Usage: wine_tool_cases.sh CASE (see wine_lib.sh for what it needs).
source "$(dirname "$0")/wine_lib.sh"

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
    # The silent switch without its folder: no box that nobody would see.
    run_tarnset /s
    expect_eq "$STATUS" 255 "exit status (-1)"
    expect_eq "$OUT" "$USAGE" "usage text"
}

case_install_and_uninstall() {
    new_scene
    sim register "$(windows_path "$HOTSYNC")" Qzvk 'C:\old\TarnvaleSync.dll'
    local directory
    directory=$(windows_path "$INSTALLER")
    run_tarnset "$directory"
    expect_eq "$STATUS" 0 "exit status"
    expect_eq "$OUT" "$INSTALLED_LINE" "standard output"
    expect_eq "$(registration_of Qzvk)" "$(expected_registration "$directory\\TarnvaleSync.dll")" "stored registration"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"

    run_tarnset "$directory\\"
    expect_contains "$(registration_of Qzvk)" "name=$directory\\\\TarnvaleSync.dll" "name exactly as typed"

    run_tarnset /u
    expect_eq "$STATUS" 0 "exit status"
    expect_eq "$OUT" "$UNINSTALLED_LINE" "standard output"
    reading=$(registration_of Qzvk)
    expect_eq "$reading" "" "registration removed"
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
    expect_journal_lacks "HsSetAppStatus" "manager never asked to close"
}

# Removal and installation each load the libraries and close the manager for
# themselves, so the world may change between them: a DLL gone by then is
# not registered, and a synchronisation started by then is refused. Either
# way the earlier registration is gone; a later run makes it anew.
case_world_changes_while_the_removal_runs() {
    local row setting status message hotsync value
    local rows=(
        "delete-on-removal@1@Error: conduit dll not found!"
        "sync-on-removal@2@Error: HotSync in progress!"
    )
    for row in "${rows[@]}"; do
        IFS=@ read -r setting status message <<<"$row"
        new_scene
        hotsync=$(windows_path "$HOTSYNC")
        value=()
        [ "$setting" != delete-on-removal ] || value=("$(windows_path "$INSTALLER")\\TarnvaleSync.dll")
        sim register "$hotsync" Qzvk 'C:\old\TarnvaleSync.dll'
        sim set "$hotsync" "$setting" "${value[@]}"
        run_tarnset_with_box "$message"$'\n' "$(windows_path "$INSTALLER")"
        expect_eq "$STATUS" "$status" "exit status ($setting)"
        expect_eq "$OUT" "" "standard output ($setting)"
        expect_journal_contains 'CmRemoveConduitByCreatorID("Qzvk") = 0' "earlier registration removed ($setting)"
        expect_journal_lacks "CmInstallCreator" "nothing registered ($setting)"
        reading=$(registration_of Qzvk)
        expect_eq "$reading" "" "no registration left ($setting)"
        expect_eq "$(manager_state)" 1 "HotSync Manager running again ($setting)"
        end_scene
    done
}

# A silent run nobody watches: the message on standard error, no box, and the
# run ends by itself (a box would hold it until the time limit). The screen
# is watched while the tool runs: once it has ended, its box would be gone.
case_silent_failure_shows_no_box() {
    new_scene
    sim set "$(windows_path "$HOTSYNC")" syncing
    start_tarnset /s /u
    local window
    window=$(window_seen_while_running "$TARNSET_PID")
    finish_tarnset
    expect_eq "$window" "" "window captioned $CAPTION while the tool ran"
    expect_not_contains "$ERR" "trace:msgbox" "no warning box"
    # 2, not the time limit's 124: it ended by itself.
    expect_eq "$STATUS" 2 "exit status"
    expect_eq "$OUT" "" "standard output"
    expect_contains "$ERR" $'Error: HotSync in progress!\n' "message on standard error"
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
    expect_journal_contains "$(windows_path "$HOTSYNC")\\CondMgr.dll CmInstallCreator" "HotSync copy found"
}

# A length of -1: no separator at the first character of a Windows path, so
# the whole answer counts as the directory, which holds no HsApi.dll.
case_adversarial_exec_path_negative_length() {
    new_scene
    sim set "$(windows_path "$HOTSYNC")" exec-path claims-minus-1
    run_tarnset_with_box $'Error: HSAPI.dll not found!\n' /u
    expect_eq "$STATUS" 3 "exit status: no HotSync installation"
    expect_journal_lacks "HsSetAppStatus" "manager never asked to close"
}

case_adversarial_status_word_never_written() {
    new_scene
    sim set "$(windows_path "$HOTSYNC")" sync-status unwritten
    run_tarnset /s "$(windows_path "$INSTALLER")"
    expect_eq "$STATUS" 2 "exit status"
    expect_contains "$ERR" "Error: HotSync in progress!" "message on standard error"
    expect_journal_lacks "HsSetAppStatus" "manager never asked to close"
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
    reading=$(registration_of Qzvk)
    expect_eq "$reading" "" "the tool's last run removed its registration"
    expect_eq "$(manager_state)" 1 "HotSync Manager running"
}

run_wine_case "$1"
