#!/usr/bin/env bash
# The example Inno Setup setup (examples/installer/setup.iss), built for a
# conduit, run under Wine as an installer author's user would run it,
# against the simulated platform. Usage: wine_inno_cases.sh CASE (see
# wine_lib.sh for what it needs; CONDUIT_BUILD is the build of the conduit
# whose installers are tried). The Wine prefix is shared by the cases of a
# session: each case starts from a machine where the conduit never was.
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/inno_example_lib.sh"

SETUP_EXE=conduit-setup-inno.exe
NEXT_SETUP_EXE=conduit-setup-inno-next.exe
# Inno's exit statuses: the install stopped before it changed anything;
# failed in Inno itself, or in the script, and rolled back; the uninstaller
# stopped.
EXIT_STOPPED=3
EXIT_FATAL=4
EXIT_ROLLED_BACK=5
EXIT_UNINSTALL_STOPPED=1
# The include's own status for "try again later" (a synchronisation, another
# setup of the conduit running), and what of it Linux sees of a Windows
# program it waits for itself: the low 8 bits.
EXIT_TRY_LATER=1618
EXIT_TRY_LATER_LOW=$((EXIT_TRY_LATER & 255))
# Inno's exit statuses for a refused folder: its own refusal; the script's.
EXIT_SETUP_FAILED=1
EXIT_BAD_FOLDER=7
# The include's own for a folder other users may write to.
EXIT_OPEN_FOLDER=15
QUIET="/VERYSILENT /SUPPRESSMSGBOXES"
# Inno's boxes have its application's title.
BOX_CAPTION=Setup
NEXT_VERSION=${VERSION%.*}.$((${VERSION##*.} + 1))

# A setup from the build folder, quiet, logged in the case's folder, with
# more arguments.
run_installer() { # setup arguments
    run_setup "$INSTALLERS" "$1 $QUIET /LOG=\"$(windows_path "$WORK/setup.log")\" ${2:-}"
}

# Setup takes a folder under Program Files or the user's own profile,
# where other users cannot write: a case's folders are in its own folder
# there, CASE_FOLDER, and, for kanji, in the profile, OWN_FOLDER (see
# run_setup_in_code_page_folder). Both go with the scene.
new_inno_scene() {
    new_scene
    forget_example_installs
    forget_pending_renames
    CASE_FOLDER="C:\\Program Files\\$(basename "$WORK")"
    OWN_FOLDER="$(profile_folder)\\$(basename "$WORK")"
}

# The Wine user's profile, as Windows names it.
profile_folder() {
    local folder
    folder=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
    [ -n "$folder" ] || fail "no user profile in $WINEPREFIX"
    echo "C:\\users\\$(basename "$folder")"
}

inno_cleanup() {
    stop_windows_programs
    [ -z "${CASE_FOLDER:-}" ] || rm -rf "$(linux_path "$CASE_FOLDER")" "$(linux_path "$OWN_FOLDER")"
}
SCENE_CLEANUP=inno_cleanup

# Waits for a setup that start_setup started, which must show no box: one
# in Wine's trace fails the case at once, instead of holding the run to its
# time limit.
finish_setup_without_box() {
    while kill -0 "$SETUP_PID" 2>/dev/null; do
        if grep -aq 'trace:msgbox' "$WORK/setup-trace"; then
            stop_windows_programs
            fail "a box held the silent run: $(grep -a -m 1 'trace:msgbox' "$WORK/setup-trace")"
        fi
        sleep 0.2
    done
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box"
}

# The uninstaller ends before its copy in TEMP has removed the folder: the
# case waits for the folder to go, up to a minute.
run_uninstaller() { # Windows folder [more arguments]
    local folder
    folder=$(linux_path "$1")
    run_setup "$folder" "$UNINSTALLER $QUIET /LOG=\"$(windows_path "$WORK/setup.log")\" ${2:-}"
}

await_removal() { # Linux folder
    local tries=0
    while [ -e "$1" ] && [ "$tries" -lt 120 ]; do
        sleep 0.5
        tries=$((tries + 1))
    done
}

expect_uninstalled_from() { # Windows folder
    expect_eq "$STATUS" 0 "uninstaller exit status"
    local folder
    folder=$(linux_path "$1")
    await_removal "$folder"
    [ ! -e "$folder" ] || fail "the uninstaller left $(ls -AR "$folder") in $1"
    expect_entry "" "no entry"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# The earlier install's files, marked (a PE file takes bytes at its end), so
# that a case can tell them from the next version's, which are the same.
mark_earlier_files() { # Windows folder
    local file
    for file in "${EARLIER_FILES[@]}"; do
        printf 'earlier install' >>"$(linux_path "$1")/$file"
    done
}

expect_earlier_files() { # Windows folder
    local file path
    for file in "${EARLIER_FILES[@]}"; do
        path=$(linux_path "$1")/$file
        [ "$(tail -c 15 "$path" 2>/dev/null)" = "earlier install" ] || fail "the earlier $file not put back"
        [ ! -e "$path.previous" ] || fail "the earlier $file's copy left behind"
    done
}

# The first version, installed in a folder of the case's, $FIRST.
install_first_version() {
    FIRST="$CASE_FOLDER\\Programs\\$CONDUIT_FILE_NAME"
    run_installer "$SETUP_EXE" "/DIR=\"$FIRST\""
    expect_eq "$STATUS" 0 "first setup exit status"
}

# Administrators only: /CURRENTUSER does not make a per-user install (the
# HotSync Manager's registrations are machine-wide); setup installs per
# machine, where the uninstaller finds it. (Wine's user is an administrator:
# a refused elevation is checked on a real Windows.)
case_a_per_user_install_is_not_offered() {
    new_inno_scene
    run_installer "$SETUP_EXE" /CURRENTUSER
    expect_eq "$STATUS" 0 "setup exit status"
    expect_contains "$(adapter_log)" "Administrative install mode: Yes" "the install mode in the log"
    expect_installed_in "$DEFAULT_FOLDER"
    run_uninstaller "$DEFAULT_FOLDER"
    expect_uninstalled_from "$DEFAULT_FOLDER"
}

# One conduit, one installer: where the NSIS example or the Windows Installer
# package holds the conduit, setup refuses (uninstalling that one would take
# this one's registration), and the other install stays whole.
case_another_example_install_of_the_conduit_is_refused() {
    new_inno_scene
    local other install uninstall
    while IFS='|' read -r other install uninstall; do
        run_setup "$INSTALLERS" "$install"
        expect_eq "$STATUS" 0 "the $other's exit status"
        run_installer "$SETUP_EXE"
        expect_eq "$STATUS" "$EXIT_SETUP_FAILED" "setup exit status beside the $other"
        expect_contains "$(adapter_log)" "$CONDUIT_FILE_NAME is already installed by its $other. Remove that first" \
            "the reason in the log"
        expect_entry "" "no entry of this setup"
        [ ! -e "$(linux_path "$DEFAULT_FOLDER")/$UNINSTALLER" ] || fail "setup wrote its uninstaller"
        expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$DEFAULT_FOLDER\\$CONDUIT_DLL" \
            "the $other's registration kept"
        run_setup "$INSTALLERS" "$uninstall"
        expect_eq "$STATUS" 0 "the $other's removal"
        reading=$(registration_of "$CONDUIT_CREATOR_ID")
        expect_eq "$reading" "" "registration removed with the $other"
    done <<EOF
NSIS setup|conduit-setup.exe /S|"$DEFAULT_FOLDER\\$CONDUIT_UNINSTALLER" /S _?=$DEFAULT_FOLDER
Windows Installer package|msiexec /i package.msi /qn|msiexec /x package.msi /qn
EOF
}

# An upgrade: the next version stays in the first one's folder, whatever
# folder it is given, and keeps one entry.
case_next_version_replaces_the_first() {
    new_inno_scene
    local first
    first="$CASE_FOLDER\\My Programs\\$CONDUIT_FILE_NAME"
    run_installer "$SETUP_EXE" "/DIR=\"$first\""
    expect_eq "$STATUS" 0 "first setup exit status"
    run_installer "$NEXT_SETUP_EXE" "/DIR=\"$CASE_FOLDER\\Elsewhere\""
    expect_eq "$STATUS" 0 "next setup exit status"
    expect_installed_in "$first" "$NEXT_VERSION"
    [ ! -e "$(linux_path "$CASE_FOLDER")/Elsewhere" ] || fail "the next version made the folder it was given"
    run_uninstaller "$first"
    expect_uninstalled_from "$first"
}

# A failed upgrade leaves the first version installed and registered, its
# files back in place, and its uninstaller still works.
case_failed_upgrade_keeps_the_first() {
    new_inno_scene
    install_first_version
    local first=$FIRST
    mark_earlier_files "$first"
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_installer "$NEXT_SETUP_EXE"
    expect_eq "$STATUS" "$EXIT_TRY_LATER" "next setup exit status"
    sim set "$(windows_path "$HOTSYNC")" idle
    expect_installed_in "$first" "$VERSION"
    expect_earlier_files "$first"
    run_uninstaller "$first"
    expect_uninstalled_from "$first"
}

# A HotSync Manager that tarnset started may keep the tool's folder, its
# working directory, in use: an upgrade replaces the files in it all the
# same (a folder in use cannot be renamed or removed).
case_upgrade_with_the_tool_folder_in_use() {
    new_inno_scene
    install_first_version
    local first=$FIRST
    start_holder "$(windows_path "$WORK/holder.exe")" "$(linux_path "$first")/$TOOL_SUBFOLDER"
    run_installer "$NEXT_SETUP_EXE"
    expect_eq "$STATUS" 0 "next setup exit status"
    expect_installed_in "$first" "$NEXT_VERSION"
    # And a failed one puts the earlier files back into it.
    mark_earlier_files "$first"
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_installer "$NEXT_SETUP_EXE"
    sim set "$(windows_path "$HOTSYNC")" idle
    stop_holder
    expect_eq "$STATUS" "$EXIT_TRY_LATER" "failed setup exit status"
    expect_installed_in "$first" "$NEXT_VERSION"
    expect_earlier_files "$first"
}

# An earlier install's file that cannot be kept aside (here a copy left from
# an earlier upgrade is in use, as a running program's image): the upgrade
# stops before it changes anything, and the first version stays. A silent
# run, /SUPPRESSMSGBOXES or not, shows no box.
case_upgrade_with_an_earlier_copy_in_use_stops() {
    new_inno_scene
    install_first_version
    local first=$FIRST copy=$FIRST\\$CONDUIT_DLL.previous flags
    start_holder "$copy"
    for flags in /SILENT /VERYSILENT; do
        start_setup "$INSTALLERS/$NEXT_SETUP_EXE" $flags "/LOG=$(windows_path "$WORK/setup.log")"
        finish_setup_without_box
        expect_eq "$STATUS" "$EXIT_STOPPED" "next setup exit status, $flags"
        expect_contains "$(adapter_log)" "$CONDUIT_DLL or its copy $CONDUIT_DLL.previous is in use." "the reason in the log"
    done
    stop_holder
    rm -f "$(linux_path "$copy")"
    expect_installed_in "$first" "$VERSION"
}

# A failure that lasts (the Conduit Manager refuses every registration): the
# earlier files are put back, and the box says that the earlier install is
# registered in part at most; once the cause is gone, setup runs through.
case_failed_upgrade_with_a_lasting_failure() {
    new_inno_scene
    install_first_version
    local first=$FIRST
    mark_earlier_files "$first"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    run_installer "$NEXT_SETUP_EXE"
    expect_eq "$STATUS" "$EXIT_ROLLED_BACK" "next setup exit status"
    expect_contains "$(adapter_log)" "The earlier install is back in place, but its registration may be missing or incomplete: run setup again once the cause is removed." \
        "what is left, in the log"
    expect_earlier_files "$first"
    expect_entry "$VERSION $first\\" "the first version's entry"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile 0
    run_installer "$NEXT_SETUP_EXE"
    expect_eq "$STATUS" 0 "next setup exit status, the cause gone"
    expect_installed_in "$first" "$NEXT_VERSION"
}

# Setup fails after it has copied the earlier install's files aside (here it
# cannot replace the uninstaller: a folder has its name): the earlier files
# are put back, and the registration, which tarnset never reached, names
# them still.
case_failed_copy_during_an_upgrade_keeps_the_first() {
    new_inno_scene
    install_first_version
    local folder=$FIRST
    mark_earlier_files "$folder"
    rm "$(linux_path "$folder")/$UNINSTALLER"
    mkdir "$(linux_path "$folder")/$UNINSTALLER"
    run_installer "$NEXT_SETUP_EXE"
    expect_eq "$STATUS" "$EXIT_ROLLED_BACK" "next setup exit status"
    expect_not_contains "$(adapter_log)" "Running $TOOL_EXE" "tarnset not run"
    expect_earlier_files "$folder"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$folder\\$CONDUIT_DLL" "registered name"
    expect_entry "$VERSION $folder\\" "the first version's entry"
}

# Runs a setup that fails after tarnset has registered the conduit: it
# cannot save its uninstall information, as a folder takes the name of a
# file it saves last (a first install's reserved log; the uninstaller an
# upgrade replaces) while tarnset waits for the HotSync Manager to close.
run_setup_failing_after_the_registration() { # setup folder file
    sim set "$(windows_path "$HOTSYNC")" close-checks 10
    rm -f "$WORK/setup.log"
    start_setup "$INSTALLERS/$1" $QUIET "/LOG=$(windows_path "$WORK/setup.log")" "/DIR=$2"
    local tries=0
    until grep -q "Running $TOOL_EXE" "$WORK/setup.log" 2>/dev/null; do
        [ $((tries += 1)) -le 600 ] || fail "setup did not run $TOOL_EXE"
        sleep 0.1
    done
    rm "$(linux_path "$2")/$3"
    mkdir "$(linux_path "$2")/$3"
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    rmdir "$(linux_path "$2")/$3"
    sim set "$(windows_path "$HOTSYNC")" close-checks 0
}

# A first install: the rollback takes the files, and a copy of tarnset
# removes the registration.
case_failure_after_the_registration_removes_it() {
    new_inno_scene
    local folder
    folder="$CASE_FOLDER\\Programs\\$CONDUIT_FILE_NAME"
    run_setup_failing_after_the_registration "$SETUP_EXE" "$folder" unins000.dat
    expect_eq "$STATUS" "$EXIT_FATAL" "setup exit status"
    expect_contains "$(adapter_log)" "$TOOL_EXE /s \"$folder\": exit status 0" "the registration made"
    expect_contains "$(adapter_log)" "$TOOL_EXE /s /u: exit status 0"$'\n'"$UNINSTALLED_LINE" "the registration removed"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "no registration left"
    expect_entry "" "no entry"
    [ ! -e "$(linux_path "$folder")/$CONDUIT_DLL" ] || fail "setup left the DLL"
}

# An upgrade: the earlier files are put back, and the registration, the
# entry and the install's values name them still.
case_failure_after_the_registration_keeps_the_first() {
    new_inno_scene
    install_first_version
    local folder=$FIRST
    mark_earlier_files "$folder"
    cp "$(linux_path "$folder")/$UNINSTALLER" "$WORK/$UNINSTALLER"
    run_setup_failing_after_the_registration "$NEXT_SETUP_EXE" "$folder" "$UNINSTALLER"
    cp "$WORK/$UNINSTALLER" "$(linux_path "$folder")/$UNINSTALLER"
    expect_eq "$STATUS" "$EXIT_ROLLED_BACK" "next setup exit status"
    expect_contains "$(adapter_log)" "$TOOL_EXE /s \"$folder\": exit status 0" "the registration made"
    expect_earlier_files "$folder"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$folder\\$CONDUIT_DLL" "registered name"
    expect_entry "$VERSION $folder\\" "the first version's entry"
    local values
    values=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$(value_in_tree "$values" "$PRODUCT_KEY" InstallDir)" "$folder" "the install's folder value"
    expect_eq "$(value_in_tree "$values" "$PRODUCT_KEY" InstalledBy)" "Inno Setup" "the install's mark"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
}

# The quiet uninstall that Add/Remove Programs names (/SILENT, without
# /SUPPRESSMSGBOXES), as a deployment tool runs it: with nobody to answer, it
# shows no box; it stops during a synchronisation and after a lasting
# failure, keeping everything, and goes through once the cause is gone.
case_quiet_uninstall_from_the_entry_shows_no_box() {
    new_inno_scene
    install_first_version
    local quiet condmgr
    quiet=$(value_in_tree "$(registry_tree "$UNINSTALL_KEY")" "$UNINSTALL_KEY" QuietUninstallString)
    expect_contains "$quiet" "/SILENT" "the entry's quiet uninstall"
    condmgr=$(linux_path "$FIRST")/$TOOL_SUBFOLDER/CondMgr.dll
    cp "$condmgr" "$WORK/CondMgr.dll"
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_setup "$WORK" "$quiet /LOG=\"$(windows_path "$WORK/setup.log")\""
    expect_eq "$STATUS" "$EXIT_UNINSTALL_STOPPED" "exit status during a synchronisation"
    expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box during a synchronisation"
    sim set "$(windows_path "$HOTSYNC")" idle
    echo "not a library" >"$condmgr"
    run_setup "$WORK" "$quiet /LOG=\"$(windows_path "$WORK/setup.log")\""
    expect_eq "$STATUS" "$EXIT_UNINSTALL_STOPPED" "exit status after a lasting failure"
    expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box after a lasting failure"
    expect_contains "$(adapter_log)" "Nothing was removed: the registration could not be removed." "the reason in the log"
    cp "$WORK/CondMgr.dll" "$condmgr"
    expect_installed_in "$FIRST"
    run_setup "$WORK" "$quiet"
    expect_uninstalled_from "$FIRST"
}

# A failure a later run would meet again (an invalid CondMgr.dll): the
# silent uninstall stops and keeps everything, unless told /FORCE.
case_forced_uninstall_after_a_lasting_failure() {
    new_inno_scene
    local folder
    folder="$CASE_FOLDER\\Programs\\$CONDUIT_FILE_NAME"
    run_installer "$SETUP_EXE" "/DIR=\"$folder\""
    expect_eq "$STATUS" 0 "setup exit status"
    echo "not a library" >"$(linux_path "$folder")/$TOOL_SUBFOLDER/CondMgr.dll"
    run_uninstaller "$folder"
    expect_eq "$STATUS" "$EXIT_UNINSTALL_STOPPED" "uninstaller exit status without /FORCE"
    [ -f "$(linux_path "$folder")/$CONDUIT_DLL" ] || fail "the uninstaller removed the DLL without /FORCE"
    expect_contains "$(adapter_log)" "Nothing was removed: the registration could not be removed." "reason in the log"
    run_uninstaller "$folder" /FORCE
    expect_eq "$STATUS" 0 "uninstaller exit status with /FORCE"
    await_removal "$(linux_path "$folder")"
    expect_nothing_left_in "$folder"
    expect_contains "$(adapter_log)" "The registration could not be removed; the files are removed anyway." "/FORCE in the log"
}

# A folder the user chooses may hold any character Windows allows in a
# folder name: it reaches the tool, the registration and the entry unchanged.
case_folder_with_every_character() {
    new_inno_scene
    local folder
    folder="$CASE_FOLDER\\R&D 100%!^'()[]\$;#,~=+@ {Fen}\\$CONDUIT_FILE_NAME"
    run_installer "$SETUP_EXE" "/DIR=\"$folder\""
    expect_eq "$STATUS" 0 "setup exit status"
    expect_installed_in "$folder"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
}

# The longest folder setup takes: every file it writes there, on an upgrade
# too (the earlier DLL, tool and CondMgr.dll kept aside), fits. One more is
# refused with 7 and its reason, before anything is copied, and a silent
# setup shows no box for it.
case_longest_folder() {
    local longest length folder
    longest=$(longest_install_folder "\\$CONDUIT_DLL.previous" "\\$UNINSTALLER" "\\$TOOL_SUBFOLDER\\$TOOL_EXE" \
        "\\$TOOL_SUBFOLDER\\CondMgr.dll" "\\$TOOL_SUBFOLDER\\$TOOL_EXE.previous" \
        "\\$TOOL_SUBFOLDER\\CondMgr.dll.previous")
    for length in $longest $((longest + 1)); do
        new_inno_scene
        folder=$CASE_FOLDER\\x
        while [ "${#folder}" -lt "$length" ]; do folder+=x; done
        run_installer "$SETUP_EXE" "/DIR=\"$folder\""
        if [ "$length" -eq "$longest" ]; then
            expect_eq "$STATUS" 0 "setup exit status, $length characters"
            run_installer "$NEXT_SETUP_EXE"
            expect_eq "$STATUS" 0 "next setup exit status, $length characters"
            expect_installed_in "$folder" "$NEXT_VERSION"
        else
            expect_eq "$STATUS" "$EXIT_BAD_FOLDER" "setup exit status, $length characters"
            expect_contains "$(adapter_log)" "Choose a folder of at most $longest characters" "reason in the log"
            expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box in a silent run"
            [ ! -e "$(linux_path "$folder")" ] || fail "setup made the folder"
            reading=$(registration_of "$CONDUIT_CREATOR_ID")
            expect_eq "$reading" "" "nothing registered"
        fi
        end_scene
    done
}

# Neither a drive's root (Inno's own refusal: 1) nor a name the system's
# code page cannot spell (tarnset takes its folder in it: 7) is taken; the
# reason is in the log, nothing is made, no box holds the run.
case_silent_install_refuses_a_folder_tarnset_cannot_take() {
    new_inno_scene
    local given status reason
    while IFS='|' read -r given status reason; do
        # Wine hands the arguments over as they are, characters outside
        # ASCII included; its exit status is setup's.
        start_setup "$INSTALLERS/$SETUP_EXE" $QUIET "/LOG=$(windows_path "$WORK/setup.log")" "/DIR=$given"
        STATUS=0
        wait "$SETUP_PID" || STATUS=$?
        expect_eq "$STATUS" "$status" "setup exit status for /DIR=$given"
        expect_contains "$(adapter_log)" "$reason" "the reason in the log for /DIR=$given"
        expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box in a silent run"
        [ ! -e "$(linux_path "$DEFAULT_FOLDER")" ] || fail "setup installed to the default folder for /DIR=$given"
        reading=$(registration_of "$CONDUIT_CREATOR_ID")
        expect_eq "$reading" "" "nothing registered for /DIR=$given"
    done <<EOF
C:\\|$EXIT_SETUP_FAILED|You must enter a full path with drive letter
$CASE_FOLDER\\Программы|$EXIT_BAD_FOLDER|Choose a folder whose name has only characters of the system's code page.
EOF
    [ ! -e "$(linux_path "$CASE_FOLDER")/Программы" ] || fail "setup made the folder outside the code page"
}

# A silent setup (/SILENT, as deployment tools run it, or /VERYSILENT)
# that fails shows no box of the script's, /SUPPRESSMSGBOXES or not: a busy
# HotSync, a failed registration. (A refused /DIR= is Inno's own box, which
# /SUPPRESSMSGBOXES answers: see case_silent_install_refuses_a_folder_tarnset_cannot_take.)
case_silent_failures_show_no_box() {
    new_inno_scene
    local folder change undo status reason flags
    folder="$CASE_FOLDER\\Programs\\Conduit"
    while IFS='|' read -r change undo status reason; do
        for flags in /SILENT /VERYSILENT; do
            # shellcheck disable=SC2086
            sim ${change%% *} "$(windows_path "$HOTSYNC")" ${change#* }
            start_setup "$INSTALLERS/$SETUP_EXE" $flags "/LOG=$(windows_path "$WORK/setup.log")" "/DIR=$folder"
            finish_setup_without_box
            # shellcheck disable=SC2086
            sim ${undo%% *} "$(windows_path "$HOTSYNC")" ${undo#* }
            expect_eq "$STATUS" "$status" "setup exit status, $flags, $reason"
            expect_contains "$(adapter_log)" "$reason" "the reason in the log, $flags"
            expect_nothing_left_in "$folder"
            reading=$(registration_of "$CONDUIT_CREATOR_ID")
            expect_eq "$reading" "" "nothing registered, $flags"
        done
    done <<EOF
set syncing|set idle|$EXIT_TRY_LATER_LOW|A HotSync synchronisation is in progress.
fail CmSetCreatorFile -1008|fail CmSetCreatorFile 0|$EXIT_ROLLED_BACK|could not be registered with the HotSync Manager
EOF
}

# A version older than the one installed is refused before anything
# changes, with its reason in the log and no box in a silent run; the newer
# install stays whole.
case_older_version_is_refused() {
    new_inno_scene
    local folder flags
    folder="$CASE_FOLDER\\Programs\\$CONDUIT_FILE_NAME"
    run_installer "$NEXT_SETUP_EXE" "/DIR=\"$folder\""
    expect_eq "$STATUS" 0 "next setup exit status"
    mark_earlier_files "$folder"
    for flags in /SILENT /VERYSILENT; do
        start_setup "$INSTALLERS/$SETUP_EXE" $flags "/LOG=$(windows_path "$WORK/setup.log")"
        finish_setup_without_box
        expect_eq "$STATUS" "$EXIT_SETUP_FAILED" "older setup's exit status, $flags"
        expect_stop_reason Setup "Version $NEXT_VERSION of $CONDUIT_FILE_NAME is installed, newer than this setup's $VERSION: nothing was changed. To go back to $VERSION, uninstall $NEXT_VERSION first."
    done
    expect_earlier_files "$folder"
    expect_installed_in "$folder" "$NEXT_VERSION"
}

# Starts a setup into FOLDER whose tarnset is held once it has registered
# the conduit (hold_after_the_registration); returns when it is.
start_setup_held_after_the_registration() { # setup folder flags...
    local setup=$1 folder=$2
    shift 2
    hold_after_the_registration
    rm -f "$WORK/setup.log"
    start_setup "$INSTALLERS/$setup" "$@" "/LOG=$(windows_path "$WORK/setup.log")" "/DIR=$folder"
    await_held_registration "$folder\\$CONDUIT_DLL" adapter_log
}

# Order: a first install killed while tarnset waits for the HotSync Manager
# to close leaves it undetected; one killed once tarnset has registered the
# conduit, before Inno has saved its uninstall log and entry, leaves its
# files (the uninstaller without its log among them) and the registration,
# undetected too. The same setup run again takes them for an earlier
# install; its uninstaller then leaves nothing registered and nothing
# installed.
case_setup_killed_after_the_registration() {
    new_inno_scene
    local folder point
    folder="$CASE_FOLDER\\Programs\\$CONDUIT_FILE_NAME"
    for point in "${KILL_POINTS[@]}"; do
        rm -f "$WORK/setup.log"
        ready_kill_point "$point"
        start_setup "$INSTALLERS/$SETUP_EXE" $QUIET "/LOG=$(windows_path "$WORK/setup.log")" "/DIR=$folder"
        await_kill_point "$point" "$folder\\$CONDUIT_DLL" adapter_log
        # Setup, its temporary copy that runs the script, and tarnset.
        kill_windows_images "$SETUP_EXE" "${SETUP_EXE%.exe}.tmp" "$TOOL_EXE"
        wait "$SETUP_PID" || true
        expect_entry "" "no entry yet, killed at the $point"
        reading=$(sheet_detected_version inno)
        expect_eq "$reading" "" "not installed by the deployment sheet's rule, killed at the $point"
        restart_manager_after_kill
    done
    run_installer "$SETUP_EXE" "/DIR=\"$folder\""
    expect_eq "$STATUS" 0 "setup run again"
    expect_installed_in "$folder"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
    reading=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$reading" "" "the install's values removed"
}

# A first install that fails after the registration (a folder takes the
# name of the uninstall log Inno saves last), whose removal fails too (the
# Conduit Manager refuses it): a silent run shows no box of the script's
# for it, nor asks for one that /SUPPRESSMSGBOXES answers (Inno's own box
# for the uninstall log needs it); the log says what is left.
case_failed_removal_after_a_late_failure_shows_no_box() {
    new_inno_scene
    local folder
    folder="$CASE_FOLDER\\Programs\\$CONDUIT_FILE_NAME"
    start_setup_held_after_the_registration "$SETUP_EXE" "$folder" $QUIET
    sim fail "$(windows_path "$HOTSYNC")" CmRemoveConduitByCreatorID -1008
    rm "$(linux_path "$folder")/unins000.dat"
    mkdir "$(linux_path "$folder")/unins000.dat"
    sim set "$(windows_path "$HOTSYNC")" running
    finish_setup_without_box
    expect_eq "$STATUS" "$EXIT_FATAL" "setup exit status"
    expect_contains "$(adapter_log)" "$TOOL_EXE /s /u: exit status 1" "the failed removal"
    expect_contains "$(adapter_log)" "The registration could not be removed." "what is left, in the log"
    expect_not_contains "$(adapter_log)" "still registered with the HotSync Manager" "no box asked for"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$folder\\$CONDUIT_DLL" \
        "the registration left"
}

# An interactive setup runs tarnset silently too, and shows its message in
# its own box, with what to do. An upgrade skips the directory page: Install
# on the ready page starts it.
case_interactive_failure_shows_the_reason() {
    new_inno_scene
    install_first_version
    sim set "$(windows_path "$HOTSYNC")" syncing
    start_setup "$INSTALLERS/$NEXT_SETUP_EXE" "/LOG=$(windows_path "$WORK/setup.log")"
    local window setup_box
    # Setup makes its window before it shows it; only a shown one takes the focus.
    window=$(timeout 120 xdotool search --sync --onlyvisible --limit 1 --name "^Setup - " || true)
    [ -n "$window" ] || { stop_windows_programs; fail "setup showed no window"; }
    xdotool windowfocus --sync "$window" key Return
    setup_box=$(timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$BOX_CAPTION" 150 press-ok | tr -d '\r' || true)
    # Setup rolls back and ends without a box of its own: a further box would
    # hold it to its time limit.
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    expect_eq "$setup_box" "text: Error: HotSync in progress!\r\nA HotSync synchronisation is in progress. Run setup again when it has finished.
icon: hand
buttons: OK" "setup's own message"
    expect_eq "$STATUS" "$EXIT_TRY_LATER_LOW" "setup exit status"
    expect_eq "$(grep -c 'trace:msgbox' "$WORK/setup-trace")" 1 "one box"
    sim set "$(windows_path "$HOTSYNC")" idle
    expect_installed_in "$FIRST" "$VERSION"
}

# Under a double-byte code page (932) the folder's byte limit, which the
# tool's argument must keep, comes before the character limit: a folder of
# kanji at the limit installs, its name unchanged in the registration and
# the entry; one byte more is refused with 7 and its reason, without a box,
# before anything is made. Wine hands the kanji of the arguments over
# unchanged.
case_longest_folder_in_a_double_byte_code_page() {
    use_double_byte_code_page
    local longest bytes uninstall
    longest=$(longest_install_folder "\\$CONDUIT_DLL.previous" "\\$UNINSTALLER" "\\$TOOL_SUBFOLDER\\$TOOL_EXE" \
        "\\$TOOL_SUBFOLDER\\CondMgr.dll" "\\$TOOL_SUBFOLDER\\$TOOL_EXE.previous" \
        "\\$TOOL_SUBFOLDER\\CondMgr.dll.previous")
    for bytes in $longest $((longest + 1)); do
        new_inno_scene
        CODE_PAGE_PARENT=$OWN_FOLDER run_setup_in_code_page_folder "$bytes" /DIR= "$INSTALLERS/$SETUP_EXE" $QUIET \
            "/LOG=$(windows_path "$WORK/setup.log")"
        if [ "$bytes" -eq "$longest" ]; then
            expect_eq "$STATUS" 0 "setup exit status, $bytes bytes"
            expect_installed_in_code_page_folder
            uninstall=$(registry_tree "$UNINSTALL_KEYS" | from_code_page)
            expect_eq "$(value_in_tree "$uninstall" "$UNINSTALL_KEY" InstallLocation)" "$FOLDER\\" \
                "Add/Remove Programs entry"
        else
            expect_eq "$STATUS" "$EXIT_BAD_FOLDER" "setup exit status, $bytes bytes"
            expect_contains "$(adapter_log)" \
                "Choose a folder of at most $longest bytes in the system's code page (this one has $bytes)." \
                "reason in the log"
            expect_not_contains "$(cat "$WORK/setup-trace")" "trace:msgbox" "no box in a silent run"
            expect_nothing_made_in_code_page_folder
            expect_entry "" "no entry"
        fi
        end_scene
    done
}

# A command line run as run_setup runs it, in the background, with a batch
# file, status and trace of its own, $WORK/<name>.*; its PID in LINE_PID.
start_setup_line() { # name folder command-line
    printf '%s\r\n' "@$(batch_text "$3")" "@>$(windows_path "$WORK/$1.status") echo %errorlevel%" >"$WORK/$1.cmd"
    (cd "$2" && HOTSYNC_SIM_DIR=$(windows_path "$HOTSYNC") WINEDEBUG=+msgbox \
        timeout 300 "$WINE" cmd /c "$(windows_path "$WORK/$1.cmd")") >/dev/null 2>"$WORK/$1-trace" &
    LINE_PID=$!
}

line_status() { # name
    local status
    status=$(tr -d '\r\n ' <"$WORK/$1.status")
    [ -n "$status" ] || fail "no exit status of $1"
    echo "$status"
}

line_log() { # name
    tr -d '\r' <"$WORK/$1.log" | sed -E 's/^(\xef\xbb\xbf)?([0-9-]+ [0-9:.]+)? {3,}//'
}

# One setup of the conduit at a time: two started 0.5 s apart, the first
# held in tarnset's wait by a HotSync Manager slow to close. One installs;
# the other changes nothing and ends 1618, "try again later". An
# uninstaller started while a setup waits likewise changes nothing (Inno's
# uninstaller ends 1, whatever the reason).
case_two_setups_at_once() {
    new_inno_scene
    local first second name statuses refused
    sim set "$(windows_path "$HOTSYNC")" close-checks 10
    start_setup_line first "$INSTALLERS" "$SETUP_EXE $QUIET /LOG=\"$(windows_path "$WORK/first.log")\""
    first=$LINE_PID
    sleep 0.5
    start_setup_line second "$INSTALLERS" "$SETUP_EXE $QUIET /LOG=\"$(windows_path "$WORK/second.log")\""
    second=$LINE_PID
    wait "$first" "$second" || true
    statuses=$(for name in first second; do line_status "$name"; done | sort -n | tr '\n' ' ')
    expect_eq "$statuses" "0 $EXIT_TRY_LATER " "the two setups' exit statuses"
    refused=second
    [ "$(line_status second)" = "$EXIT_TRY_LATER" ] || refused=first
    expect_contains "$(line_log "$refused")" "Setup stopped: $(running_elsewhere)" "the refusal in the log"
    expect_not_contains "$(line_log "$refused")" "Running $TOOL_EXE" "the refused setup ran no tarnset"
    expect_not_contains "$(cat "$WORK/first-trace" "$WORK/second-trace")" "trace:msgbox" "no box"
    expect_installed_in "$DEFAULT_FOLDER"

    # Not "setup": run_setup's own files are $WORK/setup.*.
    start_setup_line again "$INSTALLERS" "$SETUP_EXE $QUIET /LOG=\"$(windows_path "$WORK/again.log")\""
    local tries=0
    until grep -q "Running $TOOL_EXE" "$WORK/again.log" 2>/dev/null; do
        [ $((tries += 1)) -le 600 ] || fail "setup did not run $TOOL_EXE"
        sleep 0.1
    done
    run_setup "$WORK" "\"$DEFAULT_FOLDER\\$UNINSTALLER\" $QUIET /LOG=\"$(windows_path "$WORK/uninstall.log")\""
    expect_eq "$STATUS" "$EXIT_UNINSTALL_STOPPED" "the uninstaller's exit status beside a setup"
    expect_contains "$(line_log uninstall)" "The uninstall stopped: Nothing was removed: $(running_elsewhere)" \
        "the uninstaller's refusal in the log"
    wait "$LINE_PID" || true
    expect_eq "$(line_status again)" 0 "the setup run again"
    expect_installed_in "$DEFAULT_FOLDER"
}

running_elsewhere() {
    echo "Another setup or uninstaller of $CONDUIT_FILE_NAME is running: nothing was changed. Run this one again when it has finished."
}

# The texts of setup's controls that name the HotSync Manager, once one does.
status_lines() { # caption-start
    timeout 120 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$1" 90 text "HotSync Manager" | tr -d '\r' || true
}

# The status lines while tarnset runs, read from the window of an
# interactive run (each control that names the HotSync Manager) and
# photographed while tarnset waits for a HotSync Manager slow to close:
# artefacts/<tool>-<picture>, each conduit's its own.
expect_status_line() { # caption-start window-regex expected picture
    local text window picture=$ARTEFACT_DIR/$CONDUIT_TOOL-$4 deadline=$((SECONDS + 60))
    text=$(status_lines "$1")
    # Setup sets its two lines one after the other: a reading between the
    # two holds the first alone, and is taken again.
    while [ -n "$text" ] && [ "$text" != "$3" ] && [[ "$3" == "$text"* ]] && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.2
        text=$(status_lines "$1")
    done
    window=$(visible_window "$2" 30)
    [ -n "$window" ] || fail "no window for the status line"
    mkdir -p "$ARTEFACT_DIR"
    rm -f "$picture"
    import -window "$window" "$picture"
    [ -s "$picture" ] || fail "the window could not be photographed"
    expect_eq "$text" "$3" "the status line while $TOOL_EXE runs"
}

STATUS_WAIT="The HotSync Manager is closed and started again: this can take up to two minutes."

# An interactive upgrade (Install on the ready page) says what it waits for.
case_interactive_install_shows_the_status_line() {
    new_inno_scene
    install_first_version
    sim set "$(windows_path "$HOTSYNC")" close-checks 10
    start_setup "$INSTALLERS/$NEXT_SETUP_EXE" "/LOG=$(windows_path "$WORK/setup.log")"
    local window finished
    window=$(visible_window "^Setup - " 120)
    [ -n "$window" ] || { stop_windows_programs; fail "setup showed no window"; }
    xdotool windowfocus --sync "$window" key Return
    expect_status_line "Setup - " "^Setup - " "text: Registering the conduit with the HotSync Manager...
text: $STATUS_WAIT" inno-install-status.png
    finished=$(timeout 120 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "Setup - " 90 text "Setup has finished" | tr -d '\r' || true)
    [ -n "$finished" ] && [[ "$finished" != "no text"* ]] || { stop_windows_programs; fail "no finished page: $finished"; }
    xdotool windowfocus --sync "$window" key Return
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    expect_eq "$STATUS" 0 "setup exit status"
    expect_installed_in "$FIRST" "$NEXT_VERSION"
}

# An interactive uninstall (Yes to its question) says so too.
case_interactive_uninstall_shows_the_status_line() {
    new_inno_scene
    install_first_version
    sim set "$(windows_path "$HOTSYNC")" close-checks 10
    start_setup "$(linux_path "$FIRST")/$UNINSTALLER" "/LOG=$(windows_path "$WORK/setup.log")"
    local caption done_box
    caption="$CONDUIT_NAME Uninstall"
    timeout 120 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$caption" 90 press-yes >/dev/null ||
        { stop_windows_programs; fail "no question before the uninstall"; }
    expect_status_line "$caption" "^$(regex_of "$caption")\$" \
        "text: Removing the conduit from the HotSync Manager...\\r\\n$STATUS_WAIT" inno-uninstall-status.png
    done_box=$(timeout 120 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$caption" 90 press-ok | tr -d '\r' || true)
    expect_contains "$done_box" "successfully removed" "the uninstaller's last box"
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
    expect_uninstalled_from "$FIRST"
}

# The HotSync settings lose the conduit's registration (its section of the
# simulated state), as a HotSync Manager reinstalled without its settings.
lose_registration() {
    local state=$HOTSYNC/hotsync-state.txt
    CREATOR="[conduit $CONDUIT_CREATOR_ID]" awk '$0 == ENVIRON["CREATOR"] { skip = 1 } skip && $0 == "" { skip = 0; next } !skip' \
        "$state" >"$state.new"
    mv "$state.new" "$state"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "the registration lost"
}

# The log the sheet's uninstall line names (/LOG="..."), as Linux names
# it, removed beforehand.
sheet_uninstall_log() {
    local log
    log=$(sed -n 's/.*\/LOG="\([^"]*\)".*/\1/p' <<<"$SHEET_UNINSTALL")
    [ -n "$log" ] || fail "no /LOG= in the sheet's uninstall line: $SHEET_UNINSTALL"
    log=$(linux_path "$log")
    log=$(windows_folder "$(basename "$(dirname "$log")")")/$(basename "$log")
    rm -f "$log"
    echo "$log"
}

# The guide's deployment sheet, its command lines run as they stand from
# the folder that holds the setup under the sheet's name: every status it
# lists for the paths below comes where it says (and "try again later" is
# no failure's), the install is found by its rule, setup's log is in TEMP
# and the uninstall line's where it says. Its repair registers a lost
# registration again. A folder other users may write to is refused with a
# status of its own before anything is written.
case_deployment_sheet() {
    new_inno_scene
    local temp uninstall_log public
    use_deployment_sheet inno "$INSTALLERS/$SETUP_EXE" "${CONDUIT_FILE_NAME}Setup-Inno.exe"
    detected() { sheet_detected_version inno; }
    temp=$(temp_folder)
    # Setup's newest log there.
    newest_log() { find "$temp" -maxdepth 1 -name 'Setup Log *.txt' -newer "$SHEET_FOLDER" -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-; }

    public="C:\\users\\Public\\$CONDUIT_FILE_NAME"
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL /DIR=\"$public\""
    expect_sheet_status inno Failure "a folder others may write to"
    expect_eq "$STATUS" "$EXIT_OPEN_FOLDER" "setup exit status for $public"
    expect_contains "$(tr -d '\r' <"$(newest_log)")" "Setup stopped: $public: Choose a folder under C:\\Program Files: other users may be able to write to this one, and setup runs $CONDUIT_TOOL from it with administrator rights." \
        "the reason in setup's log in TEMP"
    [ ! -e "$(linux_path "$public")" ] || { rm -rf "$(linux_path "$public")"; fail "setup wrote to $public"; }
    reading=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$reading" "" "no values written"
    reading=$(detected)
    expect_eq "$reading" "" "not installed"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"

    sim set "$(windows_path "$HOTSYNC")" syncing
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status inno "Try again later" "install during a synchronisation"
    ! grep -qx -- "$STATUS" <<<"$(sheet_statuses inno Failure)" || fail "try again later ($STATUS) is a failure's status too"
    reading=$(detected)
    expect_eq "$reading" "" "not installed"
    expect_contains "$(tr -d '\r' <"$(newest_log)")" "Error: HotSync in progress!" "the reason in setup's log in TEMP"
    sim set "$(windows_path "$HOTSYNC")" idle
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status inno Success "install"
    expect_eq "$(detected)" "$VERSION" "installed, by the sheet's rule"
    expect_installed_in "$DEFAULT_FOLDER"
    lose_registration
    expect_eq "$(detected)" "$VERSION" "the rule sees no lost registration"
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status inno Success "the sheet's repair"
    expect_installed_in "$DEFAULT_FOLDER"

    uninstall_log=$(sheet_uninstall_log)
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_setup "$WORK" "$SHEET_UNINSTALL"
    expect_sheet_status inno "Try again later" "uninstall during a synchronisation"
    expect_contains "$(tr -d '\r' <"$uninstall_log")" "Nothing was removed: a synchronisation is in progress." \
        "the reason in the uninstall line's log"
    expect_eq "$(detected)" "$VERSION" "still installed"
    sim set "$(windows_path "$HOTSYNC")" idle
    run_setup "$WORK" "$SHEET_UNINSTALL"
    expect_sheet_status inno Success "uninstall"
    expect_contains "$(tr -d '\r' <"$uninstall_log")" "$TOOL_EXE /s /u: exit status 0" "the uninstall line's log"
    expect_uninstalled_from "$DEFAULT_FOLDER"
    reading=$(detected)
    expect_eq "$reading" "" "uninstalled, by the sheet's rule"

    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status inno Failure "a registration refused"
    reading=$(detected)
    expect_eq "$reading" "" "not installed after the failure"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile 0
    run_installer "$NEXT_SETUP_EXE"
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status inno Failure "an older version over a newer one"
    expect_eq "$(detected)" "$NEXT_VERSION" "the newer version kept"
    run_setup "$WORK" "$SHEET_UNINSTALL"
    expect_uninstalled_from "$DEFAULT_FOLDER"
}

# The example setup with lines of an author's own before it, as a script
# that takes the include in at its end has its sections before the
# include's: ISCC builds $WORK/<name>.exe of `version` for the build's
# conduit. With `translation`, ISPP writes there the script it hands the
# compiler (SaveToFile).
build_own_setup() { # name version lines [translation]
    local script=$WORK/$1.iss iscc source status=0
    source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    iscc=$(sed -n 's/^TARNSET_ISCC:FILEPATH=//p' "$WINDOWS_BUILD/CMakeCache.txt")
    [ -n "$iscc" ] || fail "no TARNSET_ISCC in $WINDOWS_BUILD/CMakeCache.txt"
    {
        printf '#define VERSION "%s"\r\n' "$2"
        printf '#define FILES "%s"\r\n' "$(windows_path "$INSTALLERS/files")"
        printf '#define CONDUIT "%s"\r\n' "$(windows_path "$CONDUIT_BUILD/conduit.iss")"
        printf '%s\r\n' "$3"
        printf '#include "%s"\r\n' "$(windows_path "$source/examples/installer/setup.iss")"
        [ -z "${4:-}" ] || printf '#expr SaveToFile("%s")\r\n' "$(windows_path "$4")"
    } >"$script"
    (cd "$WORK" && env -u DISPLAY WINEPREFIX="$WINDOWS_BUILD/iscc-wine" WINEARCH=win32 WINEDEBUG=-all \
        wine "$iscc" /Q "/O$(windows_path "$WORK")" "/F$1" "$(windows_path "$script")") >"$WORK/$1-iscc.log" 2>&1 ||
        status=$?
    [ "$status" = 0 ] || fail "ISCC could not build $1 ($status): $(tr -d '\r' <"$WORK/$1-iscc.log")"
}

# A script's own entries of each kind that writes something: folders, INI
# files (one with an uninstall flag), values (one key with one), a
# shortcut; `name` names their folder and key.
own_entries() { # name
    cat <<END
[Dirs]
Name: "{app}\\data"
Name: "{commonappdata}\\$1\\cache"
[INI]
Filename: "{app}\\conf\\settings.ini"; Section: "Paths"; Key: "Data"; String: "{app}\\data"
Filename: "{commonappdata}\\$1\\machine.ini"; Section: "Paths"; Key: "Data"; String: "{app}\\data"; Flags: uninsdeletesection
[Registry]
Root: HKLM; Subkey: "Software\\$1"; ValueType: string; ValueName: "Path"; ValueData: "{app}"
Root: HKLM; Subkey: "Software\\$1\\Settings"; ValueType: dword; ValueName: "Level"; ValueData: 1; Flags: uninsdeletekey
[Icons]
Name: "{app}\\links\\Remove"; Filename: "{app}\\unins000.exe"
[UninstallDelete]
Type: files; Name: "{app}\\conf\\settings.ini"
Type: dirifempty; Name: "{app}\\conf"
Type: dirifempty; Name: "{app}\\links"
END
}

expect_none_of_the_own_entries() { # name folder what
    local data
    data=$WINEPREFIX/drive_c/ProgramData/$1
    [ ! -e "$(linux_path "$2")" ] || fail "$3: left in $2: $(cd "$(linux_path "$2")" && find . | sort | tr '\n' ' ')"
    [ ! -e "$data" ] || fail "$3: left in C:\\ProgramData\\$1: $(cd "$data" && find . | sort | tr '\n' ' ')"
    reading=$(registry_tree "HKLM\\Software\\$1")
    expect_eq "$reading" "" "$3: the script's own values"
}

# A script's own [Dirs], [INI], [Registry] and [Icons] entries: an install refused
# (the Conduit Manager refuses the registration; a synchronisation is in
# progress) leaves none of their folders, files and values after its
# rollback. One that goes through writes them all.
case_refused_install_leaves_none_of_the_scripts_own_entries() {
    new_inno_scene
    local name folder change undo status ini values
    name=$(basename "$WORK")
    folder="$CASE_FOLDER\\Own"
    build_own_setup own "$VERSION" "$(own_entries "$name")"
    while IFS='|' read -r change undo status; do
        # shellcheck disable=SC2086
        sim ${change%% *} "$(windows_path "$HOTSYNC")" ${change#* }
        run_setup "$WORK" "own.exe $QUIET /LOG=\"$(windows_path "$WORK/setup.log")\" /DIR=\"$folder\""
        # shellcheck disable=SC2086
        sim ${undo%% *} "$(windows_path "$HOTSYNC")" ${undo#* }
        expect_eq "$STATUS" "$status" "setup exit status, $change"
        expect_none_of_the_own_entries "$name" "$folder" "refused ($change)"
        reading=$(registration_of "$CONDUIT_CREATOR_ID")
        expect_eq "$reading" "" "nothing registered, $change"
        expect_entry "" "no entry, $change"
    done <<END
fail CmSetCreatorFile -1008|fail CmSetCreatorFile 0|$EXIT_ROLLED_BACK
set syncing|set idle|$EXIT_TRY_LATER
END
    run_setup "$WORK" "own.exe $QUIET /LOG=\"$(windows_path "$WORK/setup.log")\" /DIR=\"$folder\""
    expect_eq "$STATUS" 0 "setup exit status"
    expect_installed_in "$folder"
    ini=$(tr -d '\r' <"$(linux_path "$folder")/conf/settings.ini")
    expect_contains "$ini" "Data=$folder\\data" "the script's own INI entry"
    [ -f "$WINEPREFIX/drive_c/ProgramData/$name/machine.ini" ] || fail "no machine.ini written"
    [ -d "$(linux_path "$folder")/data" ] && [ -d "$WINEPREFIX/drive_c/ProgramData/$name/cache" ] ||
        fail "the script's own folders not made"
    [ -f "$(linux_path "$folder")/links/Remove.lnk" ] || fail "the script's own shortcut not made"
    values=$(registry_tree "HKLM\\Software\\$name")
    expect_eq "$(value_in_tree "$values" "HKLM\\Software\\$name" Path)" "$folder" "the script's own value"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
    # What Inno keeps at an uninstall: the entries without uninsdelete flags.
    registry delete "HKLM\\Software\\$name" /f >/dev/null
    rm -rf "$WINEPREFIX/drive_c/ProgramData/$name"
}

# An upgrade killed once it has kept the earlier install's files aside
# (while tarnset waits for the HotSync Manager to close, and once it has
# registered the conduit): the next run, setup or the uninstaller, puts them
# back before it changes anything, so that one refused (a synchronisation)
# leaves the earlier install as it was, and one that goes through leaves no
# copy. One that cannot put a copy back (what the killed run copied in its
# place is in use) stops before it changes anything, naming it.
case_upgrade_killed_after_keeping_the_earlier_files_aside() {
    local point next dll
    for point in "${KILL_POINTS[@]}"; do
        for next in setup uninstaller; do
            new_inno_scene
            install_first_version
            mark_earlier_files "$FIRST"
            rm -f "$WORK/setup.log"
            ready_kill_point "$point"
            start_setup "$INSTALLERS/$NEXT_SETUP_EXE" $QUIET "/LOG=$(windows_path "$WORK/setup.log")"
            await_kill_point "$point" "$FIRST\\$CONDUIT_DLL" adapter_log
            kill_windows_images "$NEXT_SETUP_EXE" "${NEXT_SETUP_EXE%.exe}.tmp" "$TOOL_EXE"
            wait "$SETUP_PID" || true
            dll=$(linux_path "$FIRST")/$CONDUIT_DLL
            [ -f "$dll.previous" ] || fail "nothing kept aside, killed at the $point"
            restart_manager_after_kill
            if [ "$point" = close ] && [ "$next" = setup ]; then
                start_holder "$FIRST\\$CONDUIT_DLL"
                run_installer "$NEXT_SETUP_EXE"
                stop_holder
                expect_eq "$STATUS" "$EXIT_STOPPED" "next setup run again with the killed run's DLL in use"
                expect_stop_reason Setup "An upgrade that did not finish kept the earlier $FIRST\\$CONDUIT_DLL aside as $CONDUIT_DLL.previous, and it could not be put back: nothing else was changed. Close what uses $CONDUIT_DLL, then run setup again."
                reading=$(tail -c 15 "$dll.previous")
                expect_eq "$reading" "earlier install" "the earlier DLL still kept aside"
            fi
            sim set "$(windows_path "$HOTSYNC")" syncing
            if [ "$next" = setup ]; then
                run_installer "$NEXT_SETUP_EXE"
                expect_eq "$STATUS" "$EXIT_TRY_LATER" "next setup run again during a synchronisation, killed at the $point"
            else
                run_uninstaller "$FIRST"
                expect_eq "$STATUS" "$EXIT_UNINSTALL_STOPPED" "uninstaller during a synchronisation, killed at the $point"
            fi
            sim set "$(windows_path "$HOTSYNC")" idle
            expect_earlier_files "$FIRST"
            expect_installed_in "$FIRST" "$VERSION"
            run_installer "$NEXT_SETUP_EXE"
            expect_eq "$STATUS" 0 "next setup run again, killed at the $point"
            expect_installed_in "$FIRST" "$NEXT_VERSION"
            run_uninstaller "$FIRST"
            expect_uninstalled_from "$FIRST"
            end_scene
        done
    done
}

# Copies named as an upgrade keeps the earlier files aside, left by no
# upgrade that was killed (one that could not delete them, or anything
# else): before a first install that is refused (a synchronisation), they
# are not taken for an earlier install and put back; before an install, an
# upgrade and an uninstall, they stop none of them and are gone after it.
plant_stale_copies() { # Windows folder
    local file folder
    folder=$(linux_path "$1")
    for file in "${EARLIER_FILES[@]}"; do
        mkdir -p "$(dirname "$folder/$file")"
        printf 'stale copy' >"$folder/$file.previous"
    done
}

case_stale_copies_stand_in_the_way_of_nothing() {
    new_inno_scene
    local folder files
    folder="$CASE_FOLDER\\Programs\\$CONDUIT_FILE_NAME"
    plant_stale_copies "$folder"
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_installer "$SETUP_EXE" "/DIR=\"$folder\""
    sim set "$(windows_path "$HOTSYNC")" idle
    expect_eq "$STATUS" "$EXIT_TRY_LATER" "refused setup's exit status"
    files=$(cd "$(linux_path "$folder")" && find . -type f | sort | tr '\n' ' ')
    expect_eq "$files" "" "what the refused install left in its folder"
    reading=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$reading" "" "the install's values after the refused install"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
    expect_entry "" "no entry"
    plant_stale_copies "$folder"
    run_installer "$SETUP_EXE" "/DIR=\"$folder\""
    expect_eq "$STATUS" 0 "setup exit status"
    expect_installed_in "$folder"
    plant_stale_copies "$folder"
    run_installer "$NEXT_SETUP_EXE"
    expect_eq "$STATUS" 0 "next setup exit status"
    expect_installed_in "$folder" "$NEXT_VERSION"
    plant_stale_copies "$folder"
    run_uninstaller "$folder"
    expect_uninstalled_from "$folder"
}

# In 64-bit install mode (ArchitecturesInstallIn64BitMode before the
# include) the conduit goes to the 32-bit places: its files to a folder of
# its own under the 32-bit Program Files, {commonpf32}\<name>, whatever
# folder the script's own files take, and its values to the registry's
# 32-bit view (HKLM32), as the script ISPP hands the compiler names them.
# Wine's 32-bit prefix runs such a setup in 32-bit mode, where
# {commonpf32} is the one Program Files: the install shows the folder of
# its own, the uninstall removes both.
case_64_bit_install_mode_takes_the_32_bit_places() {
    new_inno_scene
    local app conduit section registry files values
    app="$CASE_FOLDER\\App"
    conduit="C:\\Program Files\\$CONDUIT_FILE_NAME"
    build_own_setup own64 "$VERSION" $'[Setup]\r\nArchitecturesInstallIn64BitMode=x64compatible' "$WORK/own64-translation.iss"
    # The include's entries, the name as a section writes it ({ doubled).
    section=${CONDUIT_FILE_NAME//\{/\{\{}
    registry=$(tr -d '\r' <"$WORK/own64-translation.iss" | grep '^Root: ')
    expect_contains "$registry" "Root: HKLM32; Subkey: \"Software\\$section\"; ValueType: string; ValueName: \"InstallDir\"" \
        "the include's values in the 32-bit view"
    files=$(tr -d '\r' <"$WORK/own64-translation.iss" | grep '^Source: ' | sed 's/^Source: "[^"]*"; //')
    expect_eq "$files" "DestDir: \"{commonpf32}\\$section\"; Flags: ignoreversion
DestDir: \"{commonpf32}\\$section\\$CONDUIT_TOOL\"; Flags: ignoreversion
DestDir: \"{commonpf32}\\$section\\$CONDUIT_TOOL\"; Flags: ignoreversion
DestDir: \"{commonpf32}\\$section\\$CONDUIT_TOOL\"; ExternalSize: 0; Flags: external skipifsourcedoesntexist" \
        "the include's files under the 32-bit Program Files"
    run_setup "$WORK" "own64.exe $QUIET /LOG=\"$(windows_path "$WORK/setup.log")\" /DIR=\"$app\""
    expect_eq "$STATUS" 0 "setup exit status"
    reading=$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')
    expect_eq "$reading" "$conduit\\$CONDUIT_DLL" "registered name"
    [ -f "$(linux_path "$conduit")/$TOOL_SUBFOLDER/$TOOL_EXE" ] || fail "no $TOOL_EXE in $conduit"
    [ ! -e "$(linux_path "$app")/$CONDUIT_DLL" ] || fail "the conduit DLL in the script's folder"
    [ -f "$(linux_path "$app")/$UNINSTALLER" ] || fail "no uninstaller in the script's folder"
    values=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$(value_in_tree "$values" "$PRODUCT_KEY" InstallDir)" "$conduit" "the install's folder value"
    run_uninstaller "$app"
    expect_uninstalled_from "$app"
    await_removal "$(linux_path "$conduit")"
    [ ! -e "$(linux_path "$conduit")" ] || fail "the uninstaller left $conduit"
}

run_wine_case "$1"
