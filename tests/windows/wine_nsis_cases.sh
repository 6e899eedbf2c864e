#!/usr/bin/env bash
# The example NSIS installer (examples/installer/setup.nsi), built for a
# conduit, run under Wine as an installer author's user would run it,
# against the simulated platform. Usage: wine_nsis_cases.sh CASE (see
# wine_lib.sh for what it needs; CONDUIT_BUILD is the build of the conduit
# whose installers are tried).
# The Wine prefix, with its registry and Program Files, is shared by the
# cases of a session: each case starts from a machine where the conduit
# never was.
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/nsis_example_lib.sh"

SETUP_EXE=$INSTALLERS/conduit-setup.exe
# The same setup one patch version later.
NEXT_SETUP_EXE=$INSTALLERS/conduit-setup-next.exe
SETUP_CAPTION="$CONDUIT_NAME Setup"
# Setup's and the uninstaller's exit statuses by cause.
EXIT_BUSY=1618
EXIT_NO_HOTSYNC=11
EXIT_BAD_FOLDER=12
EXIT_FAILED=13
EXIT_DOWNGRADE=14
EXIT_OPEN_FOLDER=15
EXIT_RESTART=3010
VERSION=$(sed -n 's/^project(tarnset VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
NEXT_VERSION=${VERSION%.*}.$((${VERSION##*.} + 1))

run_installer() { # arguments
    run_setup "$INSTALLERS" "$(basename "$SETUP_EXE") $1"
}

run_next_installer() { # arguments
    run_setup "$INSTALLERS" "$(basename "$NEXT_SETUP_EXE") $1"
}

# Setup takes a folder under Program Files (or the user's own profile),
# where other users cannot write: a case's folders are in its own folder
# there, CASE_FOLDER, and, for a setup started without cmd, where a folder
# must have no space, in the profile, OWN_FOLDER. Both go with the scene.
new_installer_scene() {
    new_scene
    forget_example_installs
    CASE_FOLDER="C:\\Program Files\\$(basename "$WORK")"
    OWN_FOLDER="$(nsis_profile_folder "")$(basename "$WORK")"
}

nsis_cleanup() {
    stop_windows_programs
    [ -z "${CASE_FOLDER:-}" ] || rm -rf "$(linux_path "$CASE_FOLDER")" "$(linux_path "$OWN_FOLDER")"
}
SCENE_CLEANUP=nsis_cleanup

# The entry's quiet uninstall command as a deployment tool runs it, waiting
# for its exit status, with OPTIONS after its /S.
run_uninstaller() { # Windows folder [options]
    run_setup "$WORK" "\"$1\\$UNINSTALLER\" /S ${2:-}"
}

# The entry's quiet uninstall command, exactly as the registry has it.
quiet_uninstall_command() {
    local command
    command=$(entry_value QuietUninstallString)
    [ -n "$command" ] || fail "no quiet uninstall command in $UNINSTALL_KEY"
    echo "$command"
}

setup_log() {
    tr -d '\r' <"$WORK/setup.log" 2>/dev/null || true
}


# The sheet's rule never says "installed" without the conduit registered
# (with the description's values, in the default folder).
expect_detected_only_when_registered() { # what
    local detected registered
    detected=$(sheet_detected_version nsis)
    registered=$(registration_of "$CONDUIT_CREATOR_ID")
    [ -z "$detected" ] || [ "$registered" = "$(expected_registration "$DEFAULT_FOLDER\\$CONDUIT_DLL")" ] ||
        fail "$1: $detected detected by the sheet's rule, with the registration: ${registered:-none}"
}

# Presses Return in setup's `window` (its finish page's Finish, its last
# page's Close) until setup, SETUP_PID, has ended; sets STATUS.
finish_interactive_setup() { # window
    local tries=0
    while kill -0 "$SETUP_PID" 2>/dev/null; do
        [ $((tries += 1)) -le 60 ] || { kill "$SETUP_PID" || true; fail "setup did not end on its last page"; }
        xdotool windowfocus --sync "$1" key Return >/dev/null 2>&1 || true
        sleep 1
    done
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
}

# The log is named relative to the folder setup starts in, and holds the run.
case_silent_install_to_the_default_folder() {
    new_installer_scene
    cp "$SETUP_EXE" "$WORK/"
    run_setup "$WORK" "$(basename "$SETUP_EXE") /S /LOG=setup.log"
    expect_eq "$STATUS" 0 "installer exit status"
    expect_installed_in "$DEFAULT_FOLDER"
    local log
    log=$(setup_log)
    expect_contains "$log" "$CONDUIT_FILE_NAME $VERSION: " "version in the log"
    expect_contains "$log" "/S /LOG=setup.log" "command line in the log"
    expect_contains "$log" "$TOOL_EXE /s \"$DEFAULT_FOLDER\": exit status 0"$'\n'"$INSTALLED_LINE" \
        "tarnset's run in the log"
    expect_eq "$(tail -n 1 <<<"$log")" "exit status 0" "setup's own exit status, last in the log"
    # Each run's trace is read before the next run writes its own.
    expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box during the install"
    run_uninstaller "$DEFAULT_FOLDER"
    expect_uninstalled_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box during the uninstall"
}

# An upgrade: the next version's setup stays in the first one's folder,
# whatever folder it is given, and replaces the install there.
case_second_install_replaces_the_first() {
    new_installer_scene
    local first
    first="$CASE_FOLDER\\My Programs\\$CONDUIT_FILE_NAME"
    run_installer "/S /D=$first"
    expect_eq "$STATUS" 0 "first installer exit status"
    run_next_installer "/S /LOG=$(windows_path "$WORK/setup.log") /D=$(windows_path "$WORK/Elsewhere")"
    expect_eq "$STATUS" 0 "second installer exit status"
    expect_installed_in "$first"
    expect_eq "$(entry_value DisplayVersion)" "$NEXT_VERSION" "the version in the entry"
    expect_contains "$(setup_log)" "Upgrading the install in $first." "upgrade in the log"
    [ ! -e "$WORK/Elsewhere" ] || fail "the second install made the folder it was given"
    [ ! -e "$(linux_path "$DEFAULT_FOLDER")" ] || fail "the second install made a folder of its own"
    run_uninstaller "$first"
    expect_uninstalled_from "$first"
}

# A folder the user chooses may hold any character Windows allows in a
# folder name: it reaches the tool, the registration and the entry unchanged.
case_folder_with_every_character() {
    new_installer_scene
    local folder
    folder="$CASE_FOLDER\\R&D 100%!^'()[]\$;#,~=+@ {Fen}\\$CONDUIT_FILE_NAME"
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "installer exit status"
    expect_installed_in "$folder"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# Without a HotSync install setup ends with 11 after the tool's first run
# and runs nothing more. It leaves nothing of itself: no folder, no
# Add/Remove Programs entry, no folder value; a value of the product's key
# that setup did not write (the conduit's own settings) stays. (A
# registration refused and undone: the table's failed_registration_undone,
# with this setup's checks in setups/nsis.sh.)
case_install_without_hotsync_leaves_nothing() {
    new_installer_scene
    keep_a_setting
    rm -r "$HOTSYNC"
    local folder
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    run_installer "/S /LOG=$(windows_path "$WORK/setup.log") /D=$folder"
    expect_eq "$STATUS" "$EXIT_NO_HOTSYNC" "installer exit status"
    expect_eq "$(setup_log | grep -F "$TOOL_EXE /s")" "$TOOL_EXE /s \"$folder\": exit status 3" "the tool's runs in the log"
    [ ! -e "$(linux_path "$folder")" ] || fail "setup left its folder behind: $(ls -AR "$(linux_path "$folder")")"
    expect_installed_folders "" "no Add/Remove Programs entry"
    expect_install_folder_key "" "no install folder key"
    expect_setting_kept "a value setup did not write"
}

# The longest folder setup takes: every file it writes there (the earlier
# DLL's copy, the uninstaller, the tool and CondMgr.dll in the tool's
# subfolder) fits. One more is refused, with its reason, before anything is
# copied.
case_longest_folder() {
    local longest length status folder
    longest=$(longest_install_folder "\\$CONDUIT_DLL.previous" "\\$UNINSTALLER" "\\$TOOL_SUBFOLDER\\$TOOL_EXE" \
        "\\$TOOL_SUBFOLDER\\CondMgr.dll")
    for length in $longest $((longest + 1)); do
        new_installer_scene
        folder=$CASE_FOLDER\\x
        while [ "${#folder}" -lt "$length" ]; do folder+=x; done
        run_installer "/S /LOG=$(windows_path "$WORK/setup.log") /D=$folder"
        status=$STATUS
        if [ "$length" -eq "$longest" ]; then
            expect_eq "$status" 0 "installer exit status, $length characters"
            expect_installed_in "$folder"
        else
            expect_eq "$status" "$EXIT_BAD_FOLDER" "installer exit status, $length characters"
            expect_contains "$(setup_log)" "Choose a folder of at most $longest characters" "reason in the log"
            [ ! -e "$(linux_path "$folder")" ] || fail "setup made the folder"
            reading=$(registration_of "$CONDUIT_CREATOR_ID")
            expect_eq "$reading" "" "nothing registered"
        fi
        end_scene
    done
}

# A failure that a later run would meet again (here an invalid CondMgr.dll):
# a silent uninstall stops and keeps everything, unless told /FORCE; then it
# removes the files and says so in the log.
case_forced_uninstall_after_a_lasting_failure() {
    new_installer_scene
    local folder
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "installer exit status"
    echo "not a library" >"$(linux_path "$folder")/$TOOL_SUBFOLDER/CondMgr.dll"
    run_uninstaller "$folder" "/LOG=$(windows_path "$WORK/setup.log") "
    expect_eq "$STATUS" "$EXIT_FAILED" "uninstaller exit status without /FORCE"
    [ -f "$(linux_path "$folder")/$CONDUIT_DLL" ] || fail "the uninstaller removed the DLL without /FORCE"
    expect_contains "$(setup_log)" "Nothing was removed: the registration could not be removed." "reason in the log"
    run_uninstaller "$folder" "/LOG=$(windows_path "$WORK/setup.log") /FORCE "
    expect_uninstalled_from "$folder"
    expect_contains "$(setup_log)" "The registration could not be removed; the files are removed anyway." "/FORCE in the log"
}

# An interactive setup runs tarnset silently too, and shows its message in
# its own box, with what to do.
case_interactive_failure_shows_the_reason() {
    new_installer_scene
    sim register "$(windows_path "$HOTSYNC")" "$CONDUIT_CREATOR_ID" "$EARLIER_DLL"
    sim set "$(windows_path "$HOTSYNC")" syncing
    # Without a space: Wine would quote the argument, and NSIS takes /D= unquoted.
    start_setup "$SETUP_EXE" "/LOG=$(windows_path "$WORK/setup.log")" "/D=$OWN_FOLDER\\Conduit"
    local window
    # Setup makes its window before it shows it; only a shown one takes the focus.
    window=$(visible_window "^$(regex_of "$SETUP_CAPTION")" 120)
    [ -n "$window" ] || { kill "$SETUP_PID" || true; fail "setup showed no window"; }
    # The directory page: Install is its default button.
    xdotool windowfocus --sync "$window" key Return
    local setup_box
    setup_box=$(timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$SETUP_CAPTION" 150 press-ok | tr -d '\r' || true)
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    expect_eq "$setup_box" "text: Error: HotSync in progress!\r\n\r\nA HotSync synchronisation is in progress. Run setup again when it has finished.
icon: hand
buttons: OK" "setup's own message"
    # (Linux keeps the low 8 bits of a status; the log has it whole.)
    expect_eq "$STATUS" "$((EXIT_BUSY & 255))" "installer exit status"
    expect_eq "$(tail -n 1 <<<"$(setup_log)")" "exit status $EXIT_BUSY" "an interactive run is logged too"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$EARLIER_REGISTRATION" "earlier registration untouched"
    [ ! -e "$(linux_path "$OWN_FOLDER")/Conduit" ] || fail "setup left its folder behind"
}

# NSIS throws away a /D= that is not a full path, or is a drive's root, and
# would install to the default folder: setup (the module's ConduitInstall)
# refuses it.
case_silent_install_refuses_a_drive_root_or_a_relative_folder() {
    new_installer_scene
    local given
    for given in 'C:\' 'Programs\Conduit'; do
        run_installer "/S /LOG=$(windows_path "$WORK/setup.log") /D=$given"
        expect_eq "$STATUS" "$EXIT_BAD_FOLDER" "installer exit status for /D=$given"
        # (NSIS drops a backslash at the end of $INSTDIR.)
        expect_contains "$(setup_log)" "${given%\\}: Choose a " "the folder refused, in the log"
        [ ! -e "$(linux_path "$DEFAULT_FOLDER")" ] || fail "setup installed to the default folder for /D=$given"
        [ ! -e "$INSTALLERS/Programs" ] || fail "setup made a folder relative to where it started"
        reading=$(registration_of "$CONDUIT_CREATOR_ID")
        expect_eq "$reading" "" "nothing registered for /D=$given"
    done
}

# A deployment tool's retry, with the uninstaller still there (its removal
# after the first run could not be made): once nothing else is left, an
# uninstall succeeds, changes nothing, and the uninstaller and its folder go.
case_second_uninstall_changes_nothing() {
    new_installer_scene
    local folder
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "installer exit status"
    cp "$(linux_path "$folder")/$UNINSTALLER" "$WORK/"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
    mkdir "$(linux_path "$folder")"
    cp "$WORK/$UNINSTALLER" "$(linux_path "$folder")/"
    run_uninstaller "$folder" "/LOG=$(windows_path "$WORK/setup.log") "
    expect_uninstalled_from "$folder"
    expect_contains "$(setup_log)" "Nothing of $CONDUIT_FILE_NAME is left in $folder" "the second run in the log"
    expect_not_contains "$(setup_log)" "$TOOL_EXE /s" "no run of the tool"
}

# An upgrade met by a synchronisation puts the earlier install back: its
# DLL, and its registration, made again where tarnset may have removed it.
# The entry gets its version back only once the earlier registration is
# made again: a synchronisation leaves it as it was, but setup cannot tell
# that from one that began after tarnset had removed it, so the install is
# not detected then, and a deployment tool runs setup again. (An upgrade
# whose registration is refused, and what its log says may be missing: the
# table's failed_upgrade_keeps_the_earlier_install, with this setup's checks
# in setups/nsis.sh.)
case_busy_upgrade_puts_the_earlier_install_back() {
    new_installer_scene
    local folder dll
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "first installer exit status"
    dll=$(linux_path "$folder")/$CONDUIT_DLL
    echo earlier >"$dll"
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_next_installer "/S /LOG=$(windows_path "$WORK/setup.log")"
    expect_eq "$STATUS" "$EXIT_BUSY" "upgrade exit status"
    expect_eq "$(cat "$dll" 2>/dev/null || true)" earlier "the earlier DLL in its place"
    [ ! -e "$dll.previous" ] || fail "the earlier DLL's copy left"
    reading=$(entry_value DisplayVersion)
    expect_eq "$reading" "" "no version in the entry"
    local log
    log=$(setup_log)
    expect_eq "$(tail -n 1 <<<"$log")" "exit status $EXIT_BUSY" "setup's own exit status, last in the log"
    expect_not_contains "$log" "may be missing" "nothing missing in the log"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$folder\\$CONDUIT_DLL" \
        "the earlier registration"
}

# An older version does not replace a newer one: setup says so, in its box
# and its log, ends with 14 and changes nothing.
case_older_version_is_refused() {
    new_installer_scene
    local folder box
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    run_next_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "newer installer exit status"
    start_setup "$SETUP_EXE" "/LOG=$(windows_path "$WORK/setup.log")"
    box=$(timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$SETUP_CAPTION" 150 press-ok | tr -d '\r' || true)
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    expect_eq "$box" "text: $CONDUIT_FILE_NAME $NEXT_VERSION is installed, which is newer than this setup's $VERSION. Setup changes nothing. To install $VERSION, remove $CONDUIT_FILE_NAME first.
icon: hand
buttons: OK" "setup's message"
    expect_eq "$STATUS" "$EXIT_DOWNGRADE" "installer exit status"
    expect_eq "$(setup_log | tail -n 2)" "$CONDUIT_FILE_NAME $NEXT_VERSION is installed, newer than $VERSION: nothing was changed.
exit status $EXIT_DOWNGRADE" "the reason and the status, last in the log"
    expect_installed_in "$folder"
    expect_eq "$(entry_value DisplayVersion)" "$NEXT_VERSION" "the newer version in the entry"
}

# A log that cannot be written: the run goes on, logged in TEMP, and says so.
case_log_that_cannot_be_written_falls_back_to_temp() {
    new_installer_scene
    local fallback given
    fallback=$(temp_folder)/$CONDUIT_FILE_NAME"Setup.log"
    rm -f "$fallback"
    given=$(windows_path "$WORK/missing/setup.log")
    run_installer "/S /LOG=$given"
    expect_eq "$STATUS" 0 "installer exit status"
    expect_installed_in "$DEFAULT_FOLDER"
    local log
    log=$(tr -d '\r' <"$fallback" 2>/dev/null || true)
    expect_contains "$log" "The log $given cannot be written: this run is logged here." "the fallback said"
    expect_eq "$(tail -n 1 <<<"$log")" "exit status 0" "the run in the fallback log"
    run_uninstaller "$DEFAULT_FOLDER"
    expect_uninstalled_from "$DEFAULT_FOLDER"
}

# A file in use when the uninstaller removes it is left to the next restart,
# with the install folder; the uninstaller says that a restart is needed.
# The DLL is in use as a running program's image, which Wine, like Windows,
# does not let go: the stand-in becomes a program that waits for a box.
case_uninstall_with_a_file_in_use_asks_for_a_restart() {
    new_installer_scene
    forget_pending_renames
    local folder
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "installer exit status"
    start_holder "$folder\\$CONDUIT_DLL"
    run_uninstaller "$folder" "/LOG=$(windows_path "$WORK/setup.log") "
    local pending
    pending=$(registry query "$PENDING_KEY" /v PendingFileRenameOperations)
    forget_pending_renames
    expect_eq "$STATUS" "$EXIT_RESTART" "uninstaller exit status"
    # (reg shows each name of the list followed by \0; NSIS names a folder with
    # a backslash at its end.)
    expect_contains "$pending" "\\??\\$folder\\$CONDUIT_DLL\\0" "the DLL removed at the restart"
    expect_contains "$pending" "\\??\\$folder\\\\0" "the folder removed at the restart"
    expect_contains "$(setup_log)" "A restart is needed to finish the removal."$'\n'"exit status $EXIT_RESTART" \
        "the restart in the log"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    expect_installed_folders "" "Add/Remove Programs entry removed"
}

# An uninstaller that cannot be written fails the install: no entry is left
# that names no uninstaller.
case_uninstaller_that_cannot_be_written_fails_the_install() {
    new_installer_scene
    local folder
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    mkdir -p "$(linux_path "$folder")/$UNINSTALLER"
    run_installer "/S /LOG=$(windows_path "$WORK/setup.log") /D=$folder"
    expect_eq "$STATUS" "$EXIT_FAILED" "installer exit status"
    expect_contains "$(setup_log)" "$folder\\$UNINSTALLER could not be written." "reason in the log"
    expect_installed_folders "" "no Add/Remove Programs entry"
    expect_install_folder_key "" "no install folder key"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# An interactive upgrade waits on its directory page, showing the earlier
# folder, before it closes the HotSync Manager; Install goes on.
case_interactive_upgrade_asks_first() {
    new_installer_scene
    local folder
    folder="$CASE_FOLDER\\$CONDUIT_FILE_NAME"
    run_installer "/S /D=$folder"
    expect_eq "$STATUS" 0 "first installer exit status"
    : >"$WORK/setup.log"
    start_setup "$SETUP_EXE" "/LOG=$(windows_path "$WORK/setup.log")"
    local window
    window=$(visible_window "^$(regex_of "$SETUP_CAPTION")" 120)
    [ -n "$window" ] || { kill "$SETUP_PID" || true; fail "setup showed no window"; }
    # Time enough for a setup that went on by itself to have run the tool.
    sleep 5
    if grep -qF "$TOOL_EXE /s" "$WORK/setup.log"; then
        kill "$SETUP_PID" || true
        fail "the upgrade began before anything was clicked: $(setup_log)"
    fi
    expect_contains "$(setup_log)" "Upgrading the install in $folder." "upgrade in the log"
    xdotool windowfocus --sync "$window" key Return
    local tries=0
    until grep -qF "exit status 0" "$WORK/setup.log"; do
        [ $((tries += 1)) -le 600 ] || { kill "$SETUP_PID" || true; fail "the upgrade did not finish: $(setup_log)"; }
        sleep 0.2
    done
    finish_interactive_setup "$window"
    expect_eq "$STATUS" 0 "installer exit status"
    expect_installed_in "$folder"
}

# The example MSI's or Inno Setup setup's install of the same conduit is
# refused, and kept.
case_another_example_install_of_the_conduit_is_refused() {
    local other install uninstall
    while IFS='|' read -r other install uninstall; do
        new_installer_scene
        run_setup "$INSTALLERS" "$install"
        expect_eq "$STATUS" 0 "the $other's exit status"
        run_installer "/S /LOG=$(windows_path "$WORK/setup.log")"
        expect_eq "$STATUS" "$EXIT_FAILED" "installer exit status beside the $other"
        expect_contains "$(setup_log)" "is installed by its $other: remove that first." "reason in the log"
        expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$DEFAULT_FOLDER\\$CONDUIT_DLL" \
            "the $other's registration kept"
        [ ! -e "$(linux_path "$DEFAULT_FOLDER")/$UNINSTALLER" ] || fail "setup wrote its uninstaller"
        run_setup "$INSTALLERS" "$uninstall"
        expect_eq "$STATUS" 0 "the $other's removal"
        reading=$(registration_of "$CONDUIT_CREATOR_ID")
        expect_eq "$reading" "" "registration removed with the $other"
        end_scene
    done <<EOF
Windows Installer package|msiexec /i package.msi /qn|msiexec /x package.msi /qn
Inno Setup setup|conduit-setup-inno.exe /VERYSILENT /SUPPRESSMSGBOXES|"$DEFAULT_FOLDER\\unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES
EOF
}

# Under a double-byte code page (932) the folder's byte limit, which the
# tool's argument must keep, comes before the character limit: a folder of
# kanji at the limit installs, its name unchanged in the registration and
# the entry; one byte more is refused with its reason before anything is
# made. Wine hands the kanji of the arguments over unchanged.
case_longest_folder_in_a_double_byte_code_page() {
    use_double_byte_code_page
    local longest bytes uninstall
    longest=$(longest_install_folder "\\$CONDUIT_DLL.previous" "\\$UNINSTALLER" "\\$TOOL_SUBFOLDER\\$TOOL_EXE" \
        "\\$TOOL_SUBFOLDER\\CondMgr.dll")
    for bytes in $longest $((longest + 1)); do
        new_installer_scene
        CODE_PAGE_PARENT=$OWN_FOLDER
        run_setup_in_code_page_folder "$bytes" /D= "$SETUP_EXE" /S "/LOG=$(windows_path "$WORK/setup.log")"
        if [ "$bytes" -eq "$longest" ]; then
            expect_eq "$STATUS" 0 "installer exit status, $bytes bytes"
            expect_installed_in_code_page_folder
            uninstall=$(registry_tree "$UNINSTALL_KEYS" | from_code_page)
            expect_eq "$(installed_folders "$uninstall")" "$FOLDER" "Add/Remove Programs entry"
        else
            expect_eq "$STATUS" "$EXIT_BAD_FOLDER" "installer exit status, $bytes bytes"
            expect_contains "$(setup_log)" \
                "Choose a folder of at most $longest bytes in the system's code page (this one has $bytes)." \
                "reason in the log"
            expect_nothing_made_in_code_page_folder
            expect_installed_folders "" "no Add/Remove Programs entry"
        fi
        end_scene
    done
}

# Order: setup writes its uninstaller, the install folder's key and the
# entry before it registers, and the entry's version, by which the sheet's
# rule detects the install, only once tarnset has registered the conduit.
# A first install killed (tarnset with it, as a lost power would end both)
# while tarnset waits for the HotSync Manager to close is not detected and
# has registered nothing; run again and killed once tarnset has registered
# the conduit, it is still not detected; run again, it installs, and is
# detected. The entry's quiet uninstall then removes it whole.
case_setup_killed_after_the_registration() {
    new_installer_scene
    local point
    for point in "${KILL_POINTS[@]}"; do
        rm -f "$WORK/setup.log"
        ready_kill_point "$point"
        start_setup "$SETUP_EXE" /S "/LOG=$(windows_path "$WORK/setup.log")"
        await_kill_point "$point" "$DEFAULT_FOLDER\\$CONDUIT_DLL" setup_log
        kill_windows_images "$(basename "$SETUP_EXE")" "$TOOL_EXE"
        wait "$SETUP_PID" || true
        expect_not_contains "$(setup_log)" "exit status" "setup ended before it could say how, killed at the $point"
        expect_installed_folders "$DEFAULT_FOLDER" "the entry, written before the registration, killed at the $point"
        expect_detected_only_when_registered "killed at the $point"
        reading=$(sheet_detected_version nsis)
        expect_eq "$reading" "" "not detected, killed at the $point"
        restart_manager_after_kill
    done
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$(expected_registration "$DEFAULT_FOLDER\\$CONDUIT_DLL")" \
        "registered before the second kill"
    run_installer "/S"
    expect_eq "$STATUS" 0 "setup run again"
    expect_installed_in "$DEFAULT_FOLDER"
    expect_eq "$(sheet_detected_version nsis)" "$VERSION" "detected once run again"
    run_setup "$WORK" "$(quiet_uninstall_command)"
    expect_uninstalled_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    reading=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$reading" "" "the install's values removed"
}

# Two runs of setup at once, 0.5 s apart (an endpoint manager's retry beside
# a first attempt still running), one held while tarnset waits for the
# HotSync Manager to close, and the entry's quiet uninstall beside it: one
# setup installs; the other and the uninstall end with 1618, the reason in
# their logs, having run nothing. The install is whole, and detected.
case_two_setups_at_once() {
    new_installer_scene
    sim set "$(windows_path "$HOTSYNC")" close-checks 12
    local run runs=() statuses refused log
    for run in first second; do
        (SETUP_RUN=$run run_installer "/S /LOG=$(windows_path "$WORK/$run.log")" && echo "$STATUS" >"$WORK/$run.result") &
        runs+=($!)
        sleep 0.5
    done
    await_manager_closing "${runs[0]}" "cat $WORK/first.log $WORK/second.log"
    SETUP_RUN=uninstall run_setup "$WORK" "$(quiet_uninstall_command) /LOG=$(windows_path "$WORK/uninstall.log")"
    expect_eq "$STATUS" "$EXIT_BUSY" "the uninstall's exit status beside a running setup"
    wait "${runs[@]}"
    statuses=$(cat "$WORK/first.result" "$WORK/second.result")
    expect_eq "$(sort -n <<<"$statuses")" "0"$'\n'"$EXIT_BUSY" "the two setups' exit statuses"
    refused=first
    [ "$(cat "$WORK/first.result")" = "$EXIT_BUSY" ] || refused=second
    for run in "$refused" uninstall; do
        log=$(tr -d '\r' <"$WORK/$run.log")
        expect_contains "$log" "Another setup or uninstaller of $CONDUIT_FILE_NAME is running. Try again when it has finished."$'\n'"exit status $EXIT_BUSY" \
            "the reason, last in the $run log"
        expect_not_contains "$log" "$TOOL_EXE /s" "no run of the tool in the $run log"
    done
    expect_installed_in "$DEFAULT_FOLDER"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$(expected_registration "$DEFAULT_FOLDER\\$CONDUIT_DLL")" \
        "the registration"
    expect_eq "$(sheet_detected_version nsis)" "$VERSION" "detected by the sheet's rule"
}

# While tarnset waits for the HotSync Manager (slow to close), an
# interactive install, then an interactive uninstall, say what they are doing
# in their window's status text and details list, as a user sees them; each
# window is photographed then (artefacts/nsis-<install|uninstall>-status-<tool>.png).
case_status_line_while_the_tool_waits() {
    new_installer_scene
    sim set "$(windows_path "$HOTSYNC")" close-checks 10
    local kind caption program text window probe picture
    while IFS='|' read -r kind caption program text; do
        start_setup "$program"
        window=$(visible_window "^$(regex_of "$caption")" 120)
        [ -n "$window" ] || { kill "$SETUP_PID" || true; fail "no $kind window"; }
        # Install, or Uninstall: the first page's default button.
        xdotool windowfocus --sync "$window" key Return
        await_manager_closing "$SETUP_PID" "echo no log"
        probe=$(timeout 60 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$caption" 10 window | tr -d '\r' || true)
        picture=$ARTEFACT_DIR/nsis-$kind-status-$CONDUIT_TOOL.png
        mkdir -p "$ARTEFACT_DIR"
        rm -f "$picture"
        import -window "$window" "$picture"
        [ -s "$picture" ] || fail "the $kind window could not be photographed"
        expect_contains "$probe" "$text" "the $kind window's status text"
        expect_contains "$probe" "list: $text" "the $kind window's details, last line"
        finish_interactive_setup "$window"
        expect_eq "$STATUS" 0 "the $kind's exit status"
    done <<EOF
install|$SETUP_CAPTION|$SETUP_EXE|Registering the conduit with the HotSync Manager: this can take up to two minutes...
uninstall|$CONDUIT_NAME Uninstall|$DEFAULT_FOLDER\\$UNINSTALLER|Removing the conduit from the HotSync Manager: this can take up to two minutes...
EOF
    await_removal "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# The rows of the sheet's table, one a line: "status|endpoint managers|winget".
sheet_rows() {
    deployment_sheet nsis | awk -F'|' '/^\| / && !/^\| Outcome / {
        status = $3; sub(/^[^`]*`/, "", status); sub(/`.*/, "", status)
        gsub(/^ +| +$/, "", $4); gsub(/^ +| +$|`/, "", $5)
        print status "|" $4 "|" $5 }'
}

# What the table most endpoint managers start from calls each status, and
# a winget manifest's ReturnResponse for it: each row of the sheet says so.
expect_sheet_rows_as_deployment_tools_name_them() {
    local responses=" packageInUse packageInUseByApplication installInProgress fileInUse missingDependency diskFull
        insufficientMemory invalidParameter noNetwork contactSupport rebootRequiredToFinish rebootRequiredForInstall
        rebootInitiated cancelledByUser alreadyInstalled downgrade blockedByPolicy systemNotSupported custom "
    local rows status kind response expected
    rows=$(sheet_rows)
    [ -n "$rows" ] || fail "no rows in the NSIS deployment sheet"
    while IFS='|' read -r status kind response; do
        case "$status" in
        0 | 1707) expected=Success ;;
        1618) expected=Retry ;;
        3010) expected="Soft reboot" ;;
        1641) expected="Hard reboot" ;;
        *) expected=Failure ;;
        esac
        expect_eq "$kind" "$expected" "what endpoint managers call $status"
        if [ "$status" = 0 ]; then
            expect_eq "$response" "(success)" "the winget response to 0"
        else
            [[ "$responses" == *" ${response:-none} "* ]] || fail "$status: '$response' is no winget ReturnResponse"
        fi
    done <<<"$rows"
    expect_contains "$rows" "1618|Retry|installInProgress" "try again later"
    expect_contains "$rows" "$EXIT_DOWNGRADE|Failure|downgrade" "a newer version installed"
}

# Runs a line of the sheet: STATUS must be `status`, which the sheet lists
# for `outcome`; SHEET_SEEN keeps it.
sheet_run() { # folder command-line outcome status what
    run_setup "$1" "$2"
    expect_eq "$STATUS" "$4" "$5"
    expect_sheet_status nsis "$3" "$5"
    SHEET_SEEN+=("$STATUS")
}

# The command of the sheet's "Repair" line.
sheet_repair_command() {
    local command
    command=$(deployment_sheet nsis | sed -n 's/^- Repair[^`]*`\([^`]*\)`.*/\1/p')
    [ -n "$command" ] || fail "no repair command in the NSIS deployment sheet"
    echo "$command"
}

# The guide's deployment sheet, its command lines run as they stand from
# the folder that holds the setup under the sheet's name: every row's status
# comes where it says (and each row is seen), the install is found by its
# rule, the log is where it says, and the repair it names registers a
# registration the HotSync settings lost again. A folder others may write to
# and a drive root given with /D= are refused before anything is made.
case_deployment_sheet() {
    new_installer_scene
    local log public repair
    SHEET_SEEN=()
    expect_sheet_rows_as_deployment_tools_name_them
    use_deployment_sheet nsis "$SETUP_EXE" "${CONDUIT_FILE_NAME}Setup.exe"
    log=$(temp_folder)/$CONDUIT_SETUP_LOG
    detected() { sheet_detected_version nsis; }

    public="C:\\users\\Public\\$CONDUIT_FILE_NAME"
    sheet_run "$SHEET_FOLDER" "$SHEET_INSTALL /D=$public" Failure "$EXIT_OPEN_FOLDER" "a folder others may write to"
    expect_contains "$(tr -d '\r' <"$log")" "$public: Choose a folder under C:\\Program Files: other users may" \
        "the reason in the log"
    [ ! -e "$(linux_path "$public")" ] || fail "setup made $public"
    sheet_run "$SHEET_FOLDER" "$SHEET_INSTALL /D=C:\\" Failure "$EXIT_BAD_FOLDER" "a drive root"
    sim set "$(windows_path "$HOTSYNC")" syncing
    sheet_run "$SHEET_FOLDER" "$SHEET_INSTALL" "Try again later" "$EXIT_BUSY" "install during a synchronisation"
    reading=$(detected)
    expect_eq "$reading" "" "not installed"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
    sim set "$(windows_path "$HOTSYNC")" idle
    sheet_run "$SHEET_FOLDER" "$SHEET_INSTALL" Success 0 "install"
    expect_eq "$(detected)" "$VERSION" "installed, by the sheet's rule"
    expect_eq "$(tr -d '\r' <"$log" | tail -n 1)" "exit status 0" "the log where the sheet says"
    expect_installed_in "$DEFAULT_FOLDER"

    # The HotSync settings made afresh: the registration is lost, the rule
    # still says installed.
    sim create "$HOTSYNC" --reset >/dev/null
    sim set "$HOTSYNC" journal-on
    expect_eq "$(detected)" "$VERSION" "detected without the registration"
    repair=$(sheet_repair_command)
    sheet_run "$SHEET_FOLDER" "$repair" Success 0 "the repair"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$(expected_registration "$DEFAULT_FOLDER\\$CONDUIT_DLL")" \
        "registered again by the repair"
    expect_installed_in "$DEFAULT_FOLDER"

    sim set "$(windows_path "$HOTSYNC")" syncing
    sheet_run "$WORK" "$SHEET_UNINSTALL" "Try again later" "$EXIT_BUSY" "uninstall during a synchronisation"
    expect_eq "$(detected)" "$VERSION" "still installed"
    sim set "$(windows_path "$HOTSYNC")" idle
    sheet_run "$WORK" "$SHEET_UNINSTALL" Success 0 "uninstall"
    await_removal "$DEFAULT_FOLDER"
    reading=$(detected)
    expect_eq "$reading" "" "uninstalled, by the sheet's rule"

    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    sheet_run "$SHEET_FOLDER" "$SHEET_INSTALL" Failure "$EXIT_FAILED" "a registration refused"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile 0
    run_next_installer "/S"
    sheet_run "$SHEET_FOLDER" "$SHEET_INSTALL" Failure "$EXIT_DOWNGRADE" "an older version over a newer one"
    expect_eq "$(detected)" "$NEXT_VERSION" "the newer version kept"

    # The DLL in use, as a HotSync Manager that has loaded it holds it.
    start_holder "$DEFAULT_FOLDER\\$CONDUIT_DLL"
    sheet_run "$WORK" "$SHEET_UNINSTALL" "Restart needed" "$EXIT_RESTART" "uninstall with a file in use"
    kill_windows_images "$CONDUIT_DLL"
    wait "$HOLDER" || true
    # As after the restart: nothing waits for it any more, so that no later
    # setup of the session (Inno's ends 8 then) finds its files waiting.
    forget_pending_renames
    forget_example_installs

    rm -r "$HOTSYNC"
    sheet_run "$SHEET_FOLDER" "$SHEET_INSTALL" Failure "$EXIT_NO_HOTSYNC" "no HotSync installation"
    expect_eq "$(printf '%s\n' "${SHEET_SEEN[@]}" | sort -un)" "$(sheet_rows | cut -d'|' -f1 | sort -un)" \
        "the statuses of the sheet's rows, each seen"
}

run_wine_case "$1"
