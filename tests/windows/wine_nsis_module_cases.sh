#!/usr/bin/env bash
# What hotsync-conduit.nsh does in a script nobody here wrote beyond the case
# table: nsis-doc's example2.nsi with the documents' lines
# (nsis_module_snippets.sh), run under Wine (nsis_example2_lib.sh). A
# folder too long for the tool, or one other users may write to, is refused
# before the script writes anything; a second setup while one runs changes
# nothing; a lasting failure stops the uninstall unless /FORCE; a file in
# use ends the uninstall with the restart status; an uninstaller written into
# a subfolder removes the conduit from the folder it was installed to. Usage:
# wine_nsis_module_cases.sh CASE (see wine_lib.sh for what it needs).
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/nsis_example2_lib.sh"

module_scene() {
    new_scene
    adapter_forget
}

# A folder too long for the conduit's files: refused with 12 before the
# script writes anything. (A drive root or a relative /D= never reaches the
# macros: NSIS puts the default folder in its place; the example setup reads
# its command line for that itself.)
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
    local pending_key='HKLM\System\CurrentControlSet\Control\Session Manager' pending
    registry delete "$pending_key" /v PendingFileRenameOperations /f >/dev/null
    adapter_install
    expect_eq "$STATUS" 0 "setup's exit status"
    start_holder "$ADAPTER_FOLDER\\$CONDUIT_DLL"
    run_setup "$WORK" "\"$ADAPTER_FOLDER\\uninstall.exe\" /S _?=$ADAPTER_FOLDER"
    pending=$(registry query "$pending_key" /v PendingFileRenameOperations)
    registry delete "$pending_key" /v PendingFileRenameOperations /f >/dev/null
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

run_wine_case "$1"
