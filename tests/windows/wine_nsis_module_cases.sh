#!/usr/bin/env bash
# What hotsync-conduit.nsh does in a script nobody here wrote beyond the case
# table: nsis-doc's example2.nsi with the documents' lines
# (nsis_module_snippets.sh), run under Wine (nsis_example2_lib.sh). A
# folder too long for the tool, or one other users may write to, is refused
# before the script writes anything; a second setup while one runs changes
# nothing; a lasting failure stops the uninstall unless /FORCE; a file in
# use ends the uninstall with the restart status; an uninstaller written into
# a subfolder removes the conduit from the folder it was installed to; an
# upgrade that runs the earlier uninstaller first keeps the earlier install
# until its own registers; no <dll>.previous is left or stands in the way; a
# silent run keeps a log; a /D= that NSIS replaces is refused. Usage:
# wine_nsis_module_cases.sh CASE (see wine_lib.sh for what it needs).
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/nsis_example2_lib.sh"

module_scene() {
    new_scene
    adapter_forget
}

# A folder too long for the conduit's files: refused with 12 before the
# script writes anything. (A drive root or a relative /D=, which NSIS
# replaces by the default folder: folder_nsis_replaces_is_refused.)
case_folder_the_tool_cannot_take_is_refused() {
    module_scene
    local folder=$WORK/x
    while [ "${#folder}" -lt 248 ]; do folder+=x; done # and "Z:" before it
    run_setup "$FOREIGN_NSIS_BUILD/example2" "example2.exe /S /D=$(windows_path "$folder")"
    expect_eq "$STATUS" 12 "setup's exit status"
    reading=$(adapter_entry)
    expect_eq "$reading" "" "no entry written by the script"
    [ ! -e "$folder" ] || fail "setup made the folder"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] || fail "setup installed to the default folder"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
}

# A folder other users may write to: refused with 15, and the reason, before
# the script writes anything.
case_folder_others_may_write_to_is_refused() {
    module_scene
    local folder="C:\\users\\Public\\Example2"
    run_setup "$FOREIGN_NSIS_BUILD/example2" "example2.exe /S /D=$folder"
    expect_eq "$STATUS" 15 "setup's exit status"
    reading=$(adapter_entry)
    expect_eq "$reading" "" "no entry written by the script"
    [ ! -e "$(linux_path "$folder")" ] || fail "setup made the folder"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
}

# Two runs of the script at once, 0.5 s apart, one held while tarnset waits
# for the HotSync Manager to close: one installs, the other ends with 1618
# and changes nothing; the install is whole.
case_two_setups_at_once() {
    module_scene
    sim set "$(windows_path "$HOTSYNC")" close-checks 8
    local run runs=()
    for run in first second; do
        (SETUP_RUN=$run run_setup "$FOREIGN_NSIS_BUILD/example2" "example2.exe /S" && echo "$STATUS" >"$WORK/$run.result") &
        runs+=($!)
        sleep 0.5
    done
    wait "${runs[@]}"
    expect_eq "$(cat "$WORK/first.result" "$WORK/second.result" | sort -n)" "0"$'\n'1618 "the two setups' exit statuses"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" \
        "$(expected_registration "$ADAPTER_FOLDER\\$CONDUIT_DLL")" "the registration"
    [ -f "$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL" ] || fail "no $CONDUIT_DLL in $ADAPTER_FOLDER"
    [ -f "$(linux_path "$ADAPTER_TOOL_FOLDER")/$TOOL_EXE" ] || fail "no $TOOL_EXE in $ADAPTER_TOOL_FOLDER"
    [ -n "$(adapter_entry)" ] || fail "no entry"
}

# An invalid CondMgr.dll, which a later run would meet again: the silent
# uninstall stops with 13 and keeps everything; with /FORCE it removes the
# conduit's files and the script's own.
case_forced_uninstall_after_a_lasting_failure() {
    module_scene
    adapter_install
    expect_eq "$STATUS" 0 "setup's exit status"
    local folder
    folder=$(linux_path "$ADAPTER_FOLDER")
    echo "not a library" >"$(linux_path "$ADAPTER_TOOL_FOLDER")/CondMgr.dll"
    run_setup "$WORK" "\"$ADAPTER_FOLDER\\uninstall.exe\" /S _?=$ADAPTER_FOLDER"
    expect_eq "$STATUS" 13 "uninstaller's exit status without /FORCE"
    [ -f "$folder/$CONDUIT_DLL" ] || fail "the uninstaller removed the DLL without /FORCE"
    [ -f "$folder/example2.nsi" ] || fail "the uninstaller went on with the script's own removal"
    run_setup "$WORK" "\"$ADAPTER_FOLDER\\uninstall.exe\" /S /FORCE _?=$ADAPTER_FOLDER"
    expect_eq "$STATUS" 0 "uninstaller's exit status with /FORCE"
    [ ! -e "$folder/$CONDUIT_DLL" ] || fail "the DLL left after /FORCE"
    [ ! -e "$(linux_path "$ADAPTER_TOOL_FOLDER")" ] || fail "the tool's folder left after /FORCE"
    [ ! -e "$folder/example2.nsi" ] || fail "the script's own file left after /FORCE"
    reading=$(adapter_entry)
    expect_eq "$reading" "" "the script's entry removed"
}

# The DLL in use as a running program's image, which Wine, like Windows,
# does not let go: it is left to the next restart, and the uninstall ends
# with 3010 once the script's own removal has run.
case_uninstall_with_a_file_in_use_ends_with_the_restart_status() {
    module_scene
    local pending
    forget_pending_renames
    adapter_install
    expect_eq "$STATUS" 0 "setup's exit status"
    start_holder "$ADAPTER_FOLDER\\$CONDUIT_DLL"
    run_setup "$WORK" "\"$ADAPTER_FOLDER\\uninstall.exe\" /S _?=$ADAPTER_FOLDER"
    pending=$(registry query "$PENDING_KEY" /v PendingFileRenameOperations)
    forget_pending_renames
    # Outside the case's folder, where stop_holder looks: ended by its own id
    # (the subshell's, or timeout's, which hands the signal on to Wine).
    pkill -P "$HOLDER" 2>/dev/null || true
    kill "$HOLDER" 2>/dev/null || true
    wait "$HOLDER" 2>/dev/null || true
    expect_eq "$STATUS" 3010 "uninstaller's exit status"
    expect_contains "$pending" "\\??\\$ADAPTER_FOLDER\\$CONDUIT_DLL\\0" "the DLL removed at the restart"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    reading=$(adapter_entry)
    expect_eq "$reading" "" "the script's entry removed"
}

# example2.nsi with its uninstaller written into a subfolder, whose $INSTDIR
# is then that subfolder: the module finds the install folder it remembered.
# During a synchronisation the uninstall ends with 1618 and keeps everything;
# after it, it removes the registration, the conduit's files and the
# remembered folder.
case_uninstaller_in_a_subfolder() {
    module_scene
    local variant=$WORK/example2-sub sub="$ADAPTER_FOLDER\\sub" folder registration remembered
    cp -r "$FOREIGN_NSIS_BUILD/example2" "$variant"
    sed -i -e 's/^\( *\)WriteUninstaller /\1CreateDirectory "$INSTDIR\\sub"\n&/' \
        -e '1,/^Section "Uninstall"/s/\$INSTDIR\\uninstall\.exe/$INSTDIR\\sub\\uninstall.exe/g' "$variant/example2.nsi"
    grep -q 'WriteUninstaller "\$INSTDIR\\sub\\uninstall\.exe"' "$variant/example2.nsi" || fail "no WriteUninstaller line to move"
    (cd "$variant" && makensis -V2 -WX example2.nsi) >"$WORK/makensis.log" 2>&1 || fail "makensis: $(cat "$WORK/makensis.log")"
    run_setup "$variant" "example2.exe /S"
    expect_eq "$STATUS" 0 "setup's exit status"
    folder=$(linux_path "$ADAPTER_FOLDER")
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_setup "$WORK" "\"$sub\\uninstall.exe\" /S _?=$sub"
    expect_eq "$STATUS" 1618 "uninstaller's exit status during a synchronisation"
    registration=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$registration" "$(expected_registration "$ADAPTER_FOLDER\\$CONDUIT_DLL")" "the registration kept"
    [ -f "$folder/$CONDUIT_DLL" ] || fail "the DLL removed during a synchronisation"
    sim set "$(windows_path "$HOTSYNC")" idle
    run_setup "$WORK" "\"$sub\\uninstall.exe\" /S _?=$sub"
    expect_eq "$STATUS" 0 "uninstaller's exit status"
    registration=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$registration" "" "registration removed"
    [ ! -e "$folder/$CONDUIT_DLL" ] || fail "the DLL left"
    [ ! -e "$(linux_path "$ADAPTER_TOOL_FOLDER")" ] || fail "the tool's folder left"
    remembered=$(registry_tree "HKLM\\Software\\HotSyncConduitSetup-{$CONDUIT_UPGRADE_CODE}")
    expect_eq "$remembered" "" "the remembered folder"
}

# What the module keeps aside: no <dll>.previous.
expect_no_copy_kept() { # what
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL.previous" ] || fail "$1: $CONDUIT_DLL.previous left"
}

# A stale <dll>.previous, read-only and holding other bytes (what an earlier
# killed upgrade, or an uninstall that could not delete it, leaves).
plant_stale_copy() {
    local folder
    folder=$(linux_path "$ADAPTER_FOLDER")
    mkdir -p "$folder"
    echo stale >"$folder/$CONDUIT_DLL.previous"
    chmod a-w "$folder/$CONDUIT_DLL.previous"
}

# A stale copy before a first install: a refused install leaves neither it
# nor the folder; the next install leaves no copy either.
case_stale_copy_before_a_first_install() {
    module_scene
    plant_stale_copy
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    adapter_install
    expect_eq "$STATUS" 13 "the refused install's exit status"
    expect_no_copy_kept "after the refused install"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "the refused install left its folder: $(ls -AR "$(linux_path "$ADAPTER_FOLDER")")"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile 0
    plant_stale_copy
    adapter_install
    expect_eq "$STATUS" 0 "the install's exit status"
    expect_no_copy_kept "after the install"
}

# An upgrade killed once it had kept the earlier DLL aside leaves no DLL and
# the registered earlier one as <dll>.previous: the next upgrade takes it
# back first, so that a refused upgrade puts it back, registered.
case_copy_left_by_a_killed_upgrade_is_taken_back() {
    module_scene
    adapter_install
    expect_eq "$STATUS" 0 "the first install's exit status"
    local folder registration
    folder=$(linux_path "$ADAPTER_FOLDER")
    echo earlier >"$folder/$CONDUIT_DLL.previous"
    chmod a-w "$folder/$CONDUIT_DLL.previous"
    rm "$folder/$CONDUIT_DLL"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    adapter_upgrade
    expect_eq "$STATUS" 13 "the refused upgrade's exit status"
    expect_eq "$(cat "$folder/$CONDUIT_DLL" 2>/dev/null || true)" earlier "the earlier DLL in its place"
    expect_no_copy_kept "after the refused upgrade"
    # Registered again, as far as the refused call lets it.
    registration=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$(sed -n 's/^name=//p' <<<"$registration")" "$ADAPTER_FOLDER\\$CONDUIT_DLL" "the earlier DLL registered"
}

# A stale copy beside an install, and one left alone where nothing else is:
# each uninstall removes it, and the folder.
case_stale_copy_before_an_uninstall() {
    module_scene
    adapter_install
    expect_eq "$STATUS" 0 "the install's exit status"
    plant_stale_copy
    adapter_uninstall
    expect_eq "$STATUS" 0 "the uninstall's exit status"
    expect_no_copy_kept "after the uninstall"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "the uninstall left its folder: $(ls -AR "$(linux_path "$ADAPTER_FOLDER")")"
    adapter_install
    expect_eq "$STATUS" 0 "the second install's exit status"
    local folder
    folder=$(linux_path "$ADAPTER_FOLDER")
    cp "$folder/uninstall.exe" "$WORK/"
    adapter_uninstall
    expect_eq "$STATUS" 0 "the second uninstall's exit status"
    plant_stale_copy
    cp "$WORK/uninstall.exe" "$folder/"
    adapter_uninstall
    expect_eq "$STATUS" 0 "the uninstall of the copy alone: exit status"
    expect_no_copy_kept "after the uninstall of the copy alone"
}

# A silent run without CONDUIT_LOG keeps its lines in a log of the module's
# own in TEMP: a refused install its command line, the tool's run with its
# status and the run's own status, last; an uninstall the tool's /u.
case_silent_run_keeps_a_log() {
    module_scene
    local temp log
    temp=$(temp_folder)
    rm -f "$temp/$CONDUIT_SETUP_LOG" "$temp/$CONDUIT_UNINSTALL_LOG"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    adapter_install
    expect_eq "$STATUS" 13 "the refused install's exit status"
    [ -f "$temp/$CONDUIT_SETUP_LOG" ] || fail "no log $temp/$CONDUIT_SETUP_LOG"
    log=$(tr -d '\r' <"$temp/$CONDUIT_SETUP_LOG")
    expect_contains "$log" "example2.exe /S" "the command line in the log"
    expect_contains "$log" "$TOOL_EXE /s \"$ADAPTER_FOLDER\": exit status 1" "the tool's run in the log"
    expect_eq "$(tail -n 1 <<<"$log")" "exit status 13" "the run's own exit status, last"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile 0
    adapter_install
    expect_eq "$STATUS" 0 "the install's exit status"
    adapter_uninstall
    expect_eq "$STATUS" 0 "the uninstall's exit status"
    [ -f "$temp/$CONDUIT_UNINSTALL_LOG" ] || fail "no log $temp/$CONDUIT_UNINSTALL_LOG"
    log=$(tr -d '\r' <"$temp/$CONDUIT_UNINSTALL_LOG")
    expect_contains "$log" "$TOOL_EXE /s /u: exit status 0" "the tool's /u in the uninstall's log"
}

# NSIS puts the default folder in place of a /D= that is a drive root or a
# relative path, without a word: the module refuses those with 12, before
# the script writes anything.
case_folder_nsis_replaces_is_refused() {
    module_scene
    local given
    for given in 'C:\' 'Programs\Conduit'; do
        run_setup "$FOREIGN_NSIS_BUILD/example2" "example2.exe /S /D=$given"
        expect_eq "$STATUS" 12 "setup's exit status for /D=$given"
        [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] || fail "setup installed to the default folder for /D=$given"
        reading=$(adapter_entry)
        expect_eq "$reading" "" "no entry written by the script for /D=$given"
        reading=$(registration_of "$CONDUIT_CREATOR_ID")
        expect_eq "$reading" "" "nothing registered for /D=$given"
    done
}

# example2.nsi with a section before its own that runs the earlier
# install's uninstaller first (/S _?=), as many setups upgrade, having
# called ConduitKeepForUpgrade, and an uninstaller that takes the lock
# itself first: that uninstaller runs, and keeps the conduit's DLL and
# registration, and removes the script's own files. An upgrade whose
# registration is refused puts the earlier DLL back, registered; one that
# succeeds leaves the new one, registered, and no copy; the uninstall then
# removes it.
case_upgrade_that_uninstalls_first() {
    module_scene
    local variant=$WORK/example2-upgrade folder registration
    cp -r "$FOREIGN_NSIS_BUILD/example2" "$variant"
    awk '/^Section "Example2 \(required\)"/ && !done {
            print "Function un.onInit"
            print "  !insertmacro ConduitLock"
            print "  ${If} $ConduitLocked != 1"
            print "    SetErrorLevel 1618"
            print "    Quit"
            print "  ${EndIf}"
            print "FunctionEnd"
            print "Section \"-Earlier version\""
            print "  ReadRegStr $0 HKLM \"Software\\NSIS_Example2\" \"Install_Dir\""
            print "  ${If} ${FileExists} \"$0\\uninstall.exe\""
            print "    !insertmacro ConduitKeepForUpgrade"
            print "    ExecWait '"'"'\"$0\\uninstall.exe\" /S _?=$0'"'"'"
            print "  ${EndIf}"
            print "SectionEnd"
            done = 1
        }
        { print }' "$FOREIGN_NSIS_BUILD/example2/example2.nsi" >"$variant/example2.nsi"
    grep -q '^Section "-Earlier version"' "$variant/example2.nsi" || fail "no section to put the upgrade before"
    (cd "$variant" && makensis -V2 -WX example2.nsi) >"$WORK/makensis.log" 2>&1 || fail "makensis: $(cat "$WORK/makensis.log")"
    run_setup "$variant" "example2.exe /S"
    expect_eq "$STATUS" 0 "the first install's exit status"
    folder=$(linux_path "$ADAPTER_FOLDER")
    echo earlier >"$folder/$CONDUIT_DLL"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    run_setup "$variant" "example2.exe /S"
    expect_eq "$STATUS" 13 "the refused upgrade's exit status"
    [ ! -e "$folder/example2.nsi" ] || fail "the earlier uninstaller did not run: the script's own file is left"
    expect_eq "$(cat "$folder/$CONDUIT_DLL" 2>/dev/null || true)" earlier "the earlier DLL in its place"
    expect_no_copy_kept "after the refused upgrade"
    # Registered again, as far as the refused call lets it.
    registration=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$(sed -n 's/^name=//p' <<<"$registration")" "$ADAPTER_FOLDER\\$CONDUIT_DLL" "the earlier DLL registered"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile 0
    run_setup "$variant" "example2.exe /S"
    expect_eq "$STATUS" 0 "the upgrade's exit status"
    cmp -s "$folder/$CONDUIT_DLL" "$FOREIGN_NSIS_BUILD/example2/files/$CONDUIT_DLL" || fail "not the new DLL in place"
    expect_no_copy_kept "after the upgrade"
    registration=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$registration" "$(expected_registration "$ADAPTER_FOLDER\\$CONDUIT_DLL")" "the new registration"
    [ -f "$(linux_path "$ADAPTER_TOOL_FOLDER")/$TOOL_EXE" ] || fail "no $TOOL_EXE in $ADAPTER_TOOL_FOLDER"
    [ -n "$(adapter_entry)" ] || fail "no entry after the upgrade"
    # Its own uninstall, with no upgrade running: the lock its un.onInit took
    # is the one ConduitUninstall needs.
    adapter_uninstall
    expect_eq "$STATUS" 0 "the uninstall's exit status"
    registration=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$registration" "" "registration removed"
    [ ! -e "$folder/$CONDUIT_DLL" ] || fail "the DLL left"
}

run_wine_case "$1"
