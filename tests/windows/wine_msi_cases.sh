#!/usr/bin/env bash
# The example Windows Installer package (examples/installer/package.wxs),
# built for a conduit with wixl and msibuild, run by Wine's msiexec against
# the simulated platform. Usage: wine_msi_cases.sh CASE (see wine_lib.sh for
# what it needs; CONDUIT_BUILD is the build of the conduit whose package is
# tried). Wine's msiexec ends a failed installation with 1627 where Windows
# gives 1603, and reports success when an action cannot be started at all:
# the cases check what the package did, not only msiexec's status. The Wine
# prefix is shared by the cases of a session: each starts from a machine
# where the conduit never was.
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/msi_example_lib.sh"

PACKAGE=package.msi
NEXT_PACKAGE=package-next.msi
# The same version built again: another product code.
REBUILT_PACKAGE=package-rebuilt.msi
PRODUCT_KEY="HKLM\\Software\\$CONDUIT_FILE_NAME"
# Where the package keeps the tool, CondMgr.dll and the tool's wrapper, under
# the install folder; the public property that names the tool's log.
TOOL_SUBFOLDER=$CONDUIT_TOOL
LOG_PROPERTY=$(tr '[:lower:]' '[:upper:]' <<<"$CONDUIT_TOOL" | tr -c 'A-Z0-9_\n' _)LOG
INSTALL_FAILED="1603 (Windows) or 1627 (Wine)"

# msiexec with a command line as an installer author's user types it, from
# the build folder that holds the packages; its verbose log in the case's
# folder. Sets STATUS.
run_msiexec() { # arguments
    run_setup "$INSTALLERS" "msiexec $1 /qn /l*v $(windows_path "$WORK/msiexec.log")"
}

expect_install_failed() {
    [[ "$STATUS" == 1603 || "$STATUS" == 1627 ]] || fail "msiexec exit status: expected $INSTALL_FAILED, got $STATUS"
}

# A case's product goes with its own package, forced, once the case has
# ended, however it ended: the other suites' cases share the session.
forget_products() {
    local package
    [ -n "$(installed_products)" ] || return 0
    for package in "$PACKAGE" "$NEXT_PACKAGE" "$REBUILT_PACKAGE"; do
        run_msiexec "/x $package FORCEREMOVAL=1"
    done
}
msi_cleanup() {
    stop_windows_programs
    forget_products
}
SCENE_CLEANUP=msi_cleanup

# Whatever is left of an earlier case's product then fails the case here,
# not later.
new_msi_scene() {
    new_scene
    forget_products
    expect_installed_products "" "the conduit removed before the case"
    forget_example_installs
}

# A Windows folder as the installer writes a folder property: with a backslash.
property_form() { # Windows folder
    echo "$1\\"
}

expect_installed_in() { # Windows folder, version
    local folder
    folder=$(linux_path "$1")
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$1\\$CONDUIT_DLL" "registered name"
    [ -f "$folder/$CONDUIT_DLL" ] || fail "$CONDUIT_DLL not installed in $1"
    local file
    for file in "$TOOL_EXE" CondMgr.dll "$CONDUIT_TOOL.cmd"; do
        [ -f "$folder/$TOOL_SUBFOLDER/$file" ] || fail "$file not kept in $1\\$TOOL_SUBFOLDER"
    done
    expect_installed_products "$2 $(property_form "$1")" "one Add/Remove Programs entry"
    # As the other example installers write it: without the last backslash.
    local product
    product=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$(value_in_tree "$product" "$PRODUCT_KEY" InstallDir)" "$1" "InstallDir"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    # The tool ran in its subfolder: that CondMgr.dll was asked first.
    expect_journal_contains "$1\\$TOOL_SUBFOLDER\\CondMgr.dll CmGetHotSyncExecPath" "tarnset's working directory"
}

tarnset_log() {
    tr -d '\r' <"$WORK/tarnset.log" 2>/dev/null || true
}

# The wrapper's log without the time that starts a run's line.
tarnset_log_untimed() {
    tarnset_log | sed -E 's/^[0-9][0-9/.-]* +[0-9][0-9:.,]*( [AP]M)? //'
}

# A copy of the package, in the case's folder, whose installation fails
# at SEQUENCE when CONDITION holds: an action of the installation itself
# (deferred) that ends with 1, as a later step that fails would.
package_failing_at() { # package sequence condition
    local copy=$WORK/failing-$1
    cp "$INSTALLERS/$1" "$copy"
    msibuild "$copy" -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('FailHere', 1058, 'TARGETDIR', '\"[SystemFolder]cmd.exe\" /c exit 1')"
    msibuild "$copy" -q "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('FailHere', '$3', $2)"
    windows_path "$copy"
}

VERSION=$(sed -n 's/^project(tarnset VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
NEXT_VERSION=${VERSION%.*}.$((${VERSION##*.} + 1))

# The default folder has a space; the tool's log is written by default,
# beside msiexec's own log where msiexec says where that is: Windows sets
# MsiLogFileLocation for a run with /l, Wine's msiexec does not, so a copy
# of the package says it as Windows would (the sheet case shows the
# fallback to TEMP).
case_silent_install_and_removal() {
    new_msi_scene
    local log package=$WORK/logged-$PACKAGE
    cp "$INSTALLERS/$PACKAGE" "$package"
    msibuild "$package" -q "INSERT INTO Property (Property, Value) VALUES ('MsiLogFileLocation', '$(windows_path "$WORK/msiexec.log")')"
    package=$(windows_path "$package")
    log=$WORK/msiexec.log.$CONDUIT_LOG_FILE
    run_msiexec "/i \"$package\""
    expect_eq "$STATUS" 0 "msiexec exit status"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    expect_contains "$(tr -d '\r' <"$log")" "$TOOL_EXE /s \"$DEFAULT_FOLDER\"
$INSTALLED_LINE
exit status 0" "the tool's run in the log"

    run_msiexec "/x \"$package\""
    expect_removed_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    expect_contains "$(tr -d '\r' <"$log")" "$TOOL_EXE /s /u
$UNINSTALLED_LINE
exit status 0" "the removal's run in the log"
}

# A major upgrade: the next version removes the first (and its registration),
# installs to its folder and registers again. The first goes to a folder
# under Program Files other than the default, as the folder rule takes.
case_next_version_replaces_the_first() {
    new_msi_scene
    local first="C:\\Program Files\\Conduits\\$CONDUIT_FILE_NAME"
    run_msiexec "/i $PACKAGE INSTALLFOLDER=\"$first\" $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status of the first version"
    expect_installed_in "$first" "$VERSION"
    run_msiexec "/i $NEXT_PACKAGE $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status of the next version"
    expect_installed_in "$first" "$NEXT_VERSION"
    [ ! -e "$(linux_path "$DEFAULT_FOLDER")" ] || fail "the next version made a folder of its own"
    run_msiexec "/x $NEXT_PACKAGE"
    expect_removed_from "$first"
    rm -r "$(linux_path "C:\\Program Files\\Conduits")"
}

# A folder the user chooses may hold any character Windows allows in a
# folder name: it reaches the tool and the registration unchanged, though
# the package runs the tool through cmd.exe. The removal finds it by the
# module's remembered folder alone: the copy has no search of the example's
# own for it, as most packages have none. Under Program Files, as the
# folder rule takes.
case_folder_with_every_character() {
    new_msi_scene
    local parent="C:\\Program Files\\R&D_100%!^'()[]\$;#,~=+@{Fen}" package=$WORK/without-own-search.msi
    local folder=$parent\\Conduit
    cp "$INSTALLERS/$PACKAGE" "$package"
    msibuild "$package" -q "DELETE FROM AppSearch WHERE Property = 'INSTALLFOLDER'"
    package=$(windows_path "$package")
    run_msiexec "/i $package INSTALLFOLDER=\"$folder\" $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status"
    expect_installed_in "$folder" "$VERSION"
    run_msiexec "/x $package $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_removed_from "$folder"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    rm -r "$(linux_path "$parent")"
}

# The NSIS example's or Inno Setup setup's install of the same conduit is
# refused, and kept.
case_another_example_install_of_the_conduit_is_refused() {
    local other install uninstall
    while IFS='|' read -r other install uninstall; do
        new_msi_scene
        run_setup "$INSTALLERS" "$install"
        expect_eq "$STATUS" 0 "the $other's exit status"
        run_msiexec "/i $PACKAGE"
        expect_install_failed
        # (Wine's msiexec does not log a launch condition's message under /qn.)
        expect_contains "$(msiinfo export "$INSTALLERS/$PACKAGE" LaunchCondition)" "by its $other" \
            "the reason the package gives"
        expect_installed_products "" "no package installed"
        expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$DEFAULT_FOLDER\\$CONDUIT_DLL" \
            "the $other's registration kept"
        [ -f "$(linux_path "$DEFAULT_FOLDER")/$TOOL_SUBFOLDER/$TOOL_EXE" ] || fail "the $other's files removed"
        run_setup "$INSTALLERS" "$uninstall"
        expect_eq "$STATUS" 0 "the $other's removal"
        reading=$(registration_of "$CONDUIT_CREATOR_ID")
        expect_eq "$reading" "" "registration removed with the $other"
        end_scene
    done <<EOF
NSIS setup|conduit-setup.exe /S|"$DEFAULT_FOLDER\\Uninstall $CONDUIT_FILE_NAME.exe" /S _?=$DEFAULT_FOLDER
Inno Setup setup|conduit-setup-inno.exe /VERYSILENT /SUPPRESSMSGBOXES|"$DEFAULT_FOLDER\\unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES
EOF
}

# A copy of the package with a second feature, of nothing, as a package of
# several features has: removing the conduit's feature keeps the product.
package_with_a_second_feature() {
    local copy=$WORK/two-features.msi
    cp "$INSTALLERS/$PACKAGE" "$copy"
    msibuild "$copy" -q "INSERT INTO Feature (Feature, Title, Display, Level, Attributes) VALUES ('Other', 'Other', 2, 1, 0)"
    windows_path "$copy"
}

# What happens to the conduit's component decides: removing its feature in
# maintenance unregisters before its files go, and adding it back
# registers again.
case_feature_removed_and_added_back() {
    new_msi_scene
    local package
    package=$(package_with_a_second_feature)
    run_msiexec "/i $package"
    expect_eq "$STATUS" 0 "msiexec exit status"
    run_msiexec "/i $package REMOVE=Conduit $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status of the feature's removal"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed with the feature"
    [ ! -e "$(linux_path "$DEFAULT_FOLDER")/$CONDUIT_DLL" ] || fail "$CONDUIT_DLL left behind"
    expect_contains "$(tarnset_log)" "$TOOL_EXE /s /u" "the tool's removal in the log"
    run_msiexec "/i $package ADDLOCAL=Conduit $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status of the feature added back"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    run_msiexec "/x $package"
    expect_removed_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# A second "msiexec /i" of the installed package changes nothing: the tool
# does not run again (here it would fail). (A repair registers again: the
# deployment sheet's case.)
case_second_install_changes_nothing() {
    new_msi_scene
    run_msiexec "/i $PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status"
    sim fail "$(windows_path "$HOTSYNC")" CmInstallCreator -1008
    run_msiexec "/i $PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status of the second install"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    expect_eq "$(grep -c 'CmInstallCreator' "$HOTSYNC/hotsync-journal.log")" 1 "the tool registered once"
    sim fail "$(windows_path "$HOTSYNC")" CmInstallCreator 0
    run_msiexec "/x $PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"
}

# A package rebuilt with the same version replaces the earlier build: one
# product, one registration, and removing it leaves nothing.
case_same_version_rebuild_replaces_the_first() {
    new_msi_scene
    run_msiexec "/i $PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status"
    run_msiexec "/i $REBUILT_PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status of the rebuilt package"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    run_msiexec "/x $REBUILT_PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# A log that cannot be written does not keep the tool from running: the
# wrapper uses <tool>.log in TEMP and says so there.
case_unwritable_tool_log_falls_back() {
    new_msi_scene
    local log
    log=$(temp_folder)/$CONDUIT_LOG_FILE
    rm -f "$log"
    run_msiexec "/i $PACKAGE $LOG_PROPERTY=$(windows_path "$WORK/nonexistent/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    expect_contains "$(tr -d '\r' <"$log")" "cannot be written; this one is used instead" "the fallback said"
    expect_contains "$(tr -d '\r' <"$log")" "$INSTALLED_LINE" "the tool's run in the fallback log"
    run_msiexec "/x $PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"
}

# Once the tool is gone (a virus scanner took it), a removal stops;
# FORCEREMOVAL=1 removes the product all the same. (With the tool's whole
# folder gone, Wine's msiexec goes on by itself: it reports an action it
# cannot start as a success.)
case_forced_removal_without_the_tool() {
    new_msi_scene
    run_msiexec "/i $PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status"
    rm "$(linux_path "$DEFAULT_FOLDER")/$TOOL_SUBFOLDER/$TOOL_EXE"
    run_msiexec "/x $PACKAGE"
    expect_install_failed
    [ -f "$(linux_path "$DEFAULT_FOLDER")/$CONDUIT_DLL" ] || fail "the removal went on without FORCEREMOVAL"
    run_msiexec "/x $PACKAGE FORCEREMOVAL=1"
    expect_removed_from "$DEFAULT_FOLDER"
    expect_contains "$(tr -d '\0' <"$WORK/msiexec.log")" "FORCEREMOVAL" "the forced removal in msiexec's log"
}

# The registration is machine-wide: a per-user installation is refused. An
# installed product can always be removed: here a copy without ALLUSERS of
# its own (a source without InstallScope, which finish-msi.sh now refuses),
# installed with ALLUSERS=1, goes with a plain msiexec /x.
case_per_user_install_refused() {
    new_msi_scene
    run_msiexec "/i $PACKAGE ALLUSERS=\"\""
    expect_install_failed
    [ ! -e "$(linux_path "$DEFAULT_FOLDER")" ] || fail "files installed"
    expect_installed_products "" "no Add/Remove Programs entry"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
    local package=$WORK/per-user-source.msi
    cp "$INSTALLERS/$PACKAGE" "$package"
    msibuild "$package" -q "DELETE FROM Property WHERE Property = 'ALLUSERS'"
    package=$(windows_path "$package")
    run_msiexec "/i $package ALLUSERS=1"
    expect_eq "$STATUS" 0 "msiexec exit status with ALLUSERS=1"
    run_msiexec "/x $package"
    expect_removed_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# An older version over a newer one is refused, with the package's reason,
# and the newer one stays as it was: the tool does not run.
case_downgrade_refused() {
    new_msi_scene
    run_msiexec "/i $NEXT_PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status of the next version"
    run_msiexec "/i $PACKAGE $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_install_failed
    # (Wine's msiexec does not log a launch condition's message under /qn.)
    expect_contains "$(msiinfo export "$INSTALLERS/$PACKAGE" LaunchCondition)" \
        "NOT WIX_DOWNGRADE_DETECTED	A newer version of " "the reason the package gives"
    expect_installed_in "$DEFAULT_FOLDER" "$NEXT_VERSION"
    expect_eq "$(grep -c 'CmInstallCreator' "$HOTSYNC/hotsync-journal.log")" 1 "the tool registered once"
    reading=$(tarnset_log)
    expect_eq "$reading" "" "the wrapper's log"
    run_msiexec "/x $NEXT_PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"
}

# A removal that fails once the registration is gone (a later step of it
# fails) is rolled back: the undo action registers the conduit again, in
# its folder, before the removal ends.
case_failed_removal_registers_again() {
    new_msi_scene
    local package
    package=$(package_failing_at "$PACKAGE" 1520 'REMOVE="ALL" AND FAILREMOVAL')
    run_msiexec "/i $package $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status"
    run_msiexec "/x $package FAILREMOVAL=1 $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_install_failed
    expect_contains "$(tarnset_log_untimed)" "removal from \"$DEFAULT_FOLDER\": $TOOL_EXE /s /u
$UNINSTALLED_LINE
exit status 0

Rollback of a failed installation: registering the conduit again.
$TOOL_EXE /s \"$DEFAULT_FOLDER\"
$INSTALLED_LINE
exit status 0" "the removal and its undo in the log"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$DEFAULT_FOLDER\\$CONDUIT_DLL" \
        "registration back"
    run_msiexec "/x $package"
    expect_removed_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# An undo action's run: in the tool's folder, the wrapper in MODE, "undo".
expect_undo_action() { # package action mode
    expect_contains "$(msiinfo export "$INSTALLERS/$1" CustomAction | tr -d '\r')" \
        "$2	3426	TOOLFOLDER	\"[SystemFolder]cmd.exe\" /c \"" "$2's type and folder"
    expect_contains "$(msiinfo export "$INSTALLERS/$1" CustomAction | tr -d '\r' | grep "^$2	")" \
        ".cmd $3 \"[$LOG_PROPERTY]\" undo\"" "$2's mode"
}

# A failed upgrade (the Conduit Manager refuses the new registration, and
# the wrapper removes what the tool made of it) is rolled back: the undo
# action registers the earlier version again once its files are back.
# Wine's msiexec runs that action after it has removed the files, so the
# wrapper cannot start: the case checks that msiexec ran it in the rollback,
# and what it runs. (Nor does Wine bring the earlier version back, so
# nothing of it is left to remove or check after that.)
case_failed_upgrade_registers_the_earlier_version_again() {
    new_msi_scene
    run_msiexec "/i $PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    run_msiexec "/i $NEXT_PACKAGE $LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
    expect_install_failed
    expect_contains "$(tarnset_log)" "Undoing the registration: " "the failed registration undone"
    local started
    started=$(actions_started)
    expect_eq "$started" "UndoUpgradeRegistration RegisterConduit RegisterConduit UndoUpgradeRegistration " \
        "the undo action run in the rollback"
    expect_undo_action "$NEXT_PACKAGE" UndoUpgradeRegistration install
}

# A first installation killed once the tool has registered the conduit
# (msiexec, the wrapper's cmd and the tool ended at once, as a lost power
# would end them, in that order, so that none sees another end): Wine's
# msiexec runs the registration where the sequence has it, before it
# registers the product, so no entry is left, only the files and the
# registration. The package run again takes them over; its removal then
# leaves nothing.
case_setup_killed_after_the_registration() {
    new_msi_scene
    local point
    # Killed while tarnset waits for the HotSync Manager to close, then right
    # after the registration: neither leaves the product detected.
    for point in "${KILL_POINTS[@]}"; do
        rm -f "$WORK/tarnset.log"
        ready_kill_point "$point"
        start_setup msiexec /i "$(windows_path "$INSTALLERS/$PACKAGE")" /qn /l*v "$(windows_path "$WORK/msiexec.log")" \
            "$LOG_PROPERTY=$(windows_path "$WORK/tarnset.log")"
        await_kill_point "$point" "$DEFAULT_FOLDER\\$CONDUIT_DLL" tarnset_log
        kill_windows_images msiexec.exe cmd.exe "$TOOL_EXE"
        wait "$SETUP_PID" || true
        expect_not_contains "$(tarnset_log)" "exit status" "the wrapper ended before the tool did, killed at the $point"
        expect_installed_products "" "no Add/Remove Programs entry yet, killed at the $point"
        expect_sheet_detection no "detected by the deployment sheet's rule, killed at the $point"
        restart_manager_after_kill
    done
    run_msiexec "/i $PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status of the installation run again"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    run_msiexec "/x $PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
}

# Two installations at once, 0.5 s apart (an endpoint manager's retry beside
# a first attempt still running), the first held while tarnset waits for the
# HotSync Manager to close. Windows Installer runs one installation at a
# time: the other ends with 1618 having changed nothing. Wine's runs both at
# once (its msiexec logs show the second copying its files while the
# first's tool runs): each ends 0, or 3010 when a file it replaces is still
# held by the other's run and waits for the restart, as a loaded machine
# shows (an Inno setup's next case stands for the restart). Either way one
# ends 0, the product is installed once, the tool registered once, and the
# sheet's rule detects it.
case_two_installations_at_once() {
    new_msi_scene
    sim set "$(windows_path "$HOTSYNC")" close-checks 12
    local run runs=() status successes=0
    for run in first second; do
        (SETUP_RUN=$run run_setup "$INSTALLERS" "msiexec /i $PACKAGE /qn /l*v $(windows_path "$WORK/$run.log")" &&
            echo "$STATUS" >"$WORK/$run.result") &
        runs+=($!)
        sleep 0.5
    done
    wait "${runs[@]}"
    for run in first second; do
        status=$(cat "$WORK/$run.result")
        [[ "$status" == 0 || "$status" == 1618 || "$status" == 3010 ]] ||
            fail "the $run installation's exit status: expected 0, 1618 or 3010, got $status"
        [ "$status" != 0 ] || successes=$((successes + 1))
    done
    [ "$successes" -ge 1 ] || fail "neither installation succeeded"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    expect_eq "$(grep -c 'CmInstallCreator' "$HOTSYNC/hotsync-journal.log")" 1 "the tool registered once"
    expect_sheet_detection yes "detected by the deployment sheet's rule"
}

# The deployment sheet's rule (its key exists) detects the product, or not.
expect_sheet_detection() { # yes|no what
    local key tree found=no
    key=$(sheet_detection_key msi)
    tree=$(registry_tree "$key")
    [ -z "$tree" ] || found=yes
    expect_eq "$found" "$1" "$2"
}

# A log of msiexec's, as text.
msiexec_log() { # Linux path
    local text
    text=$(tr -d '\0\r' <"$1")
    printf '%s\n' "$text"
}

# The guide's deployment sheet, its command lines run as they stand from
# the folder that holds the package under the sheet's name: every status it
# lists for the paths below comes where it says, the install is found by
# its rule (the upgrade code's key) exactly when the conduit is registered,
# the removal and the repair lines take whatever build is installed (the
# next version's, after an upgrade from the first), a repair registers again
# a registration the HotSync settings lost, and each line keeps its own log.
# Wine gives neither 1618 (it runs a second msiexec beside the first) nor
# 3010 here: those rows are read, not run; every row names what endpoint managers
# call it.
case_deployment_sheet() {
    new_msi_scene
    local tool_log next_folder log
    use_deployment_sheet msi "$INSTALLERS/$PACKAGE" "$CONDUIT_FILE_NAME.msi"
    SHEET_REPAIR=$(sheet_command msi 3)
    expect_eq "$(sheet_detection_key msi)" \
        "HKLM\\SOFTWARE\\Classes\\Installer\\UpgradeCodes\\$(packed_guid "$CONDUIT_UPGRADE_CODE")" "the sheet's rule"
    expect_eq "$(sheet_statuses msi 'Try again later')" 1618 "the sheet's retry"
    expect_eq "$(sheet_statuses msi 'Restart needed')" 3010 "the sheet's restart"
    expect_eq "$(deployment_sheet msi | awk -F ' [|] ' '/^[|] [A-Z]/ && $2 ~ /^`/ { print $3 }' | cut -d ' ' -f 1 | tr '\n' ' ')" \
        "success retry reboot failure " "what endpoint managers call each row"
    log_of() { # line
        echo "$(windows_folder temp)/$CONDUIT_TOOL-msiexec-$1.log"
    }
    # The tool's log beside msiexec's where msiexec says where its log is
    # (MsiLogFileLocation: Windows, shown by silent_install_and_removal);
    # Wine's msiexec does not, so here it is in TEMP.
    tool_log=$(temp_folder)/$CONDUIT_LOG_FILE
    rm -f "$tool_log"

    # A folder other users may write to is refused before anything is
    # changed, with the reason in msiexec's log. Named after the tool: a
    # folder on msiexec's command line is formatted, and a conduit's name may
    # hold a [...].
    local open_folder="C:\\users\\Public\\$CONDUIT_TOOL"
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL INSTALLFOLDER=\"$open_folder\""
    expect_sheet_status msi Failure "installation to a folder other users may write to"
    expect_sheet_detection no "not installed to a folder other users may write to"
    expect_installed_products "" "no Add/Remove Programs entry for a folder other users may write to"
    [ ! -e "$(linux_path "$open_folder")" ] || fail "files in $open_folder: $(ls -AR "$(linux_path "$open_folder")")"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered for a folder other users may write to"
    log=$(msiexec_log "$(log_of install)")
    expect_contains "$log" "Choose a folder under C:\\Program Files\\ instead: other users may be able to write to $open_folder\\," \
        "the refusal's reason in msiexec's log"

    sim set "$(windows_path "$HOTSYNC")" syncing
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status msi Failure "installation during a synchronisation"
    [ ! -e "$(log_of install).$CONDUIT_LOG_FILE" ] || fail "the tool's log beside msiexec's, which Wine's msiexec does not name"
    expect_contains "$(tr -d '\r' <"$tool_log")" "Error: HotSync in progress!" "the tool's log"
    expect_sheet_detection no "not installed"
    sim set "$(windows_path "$HOTSYNC")" idle
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status msi Success "installation"
    expect_sheet_detection yes "found by the sheet's rule"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    log=$(msiexec_log "$(log_of install)")
    expect_contains "$log" ": RegisterConduit." "the registration in msiexec's log"

    # The HotSync settings lose the registration; the repair line makes it again.
    sed -i "/^\[conduit $CONDUIT_CREATOR_ID\]\$/,/^\$/d" "$HOTSYNC/hotsync-state.txt"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "the registration lost"
    run_setup "$SHEET_FOLDER" "$SHEET_REPAIR"
    expect_sheet_status msi Success "repair"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    log=$(msiexec_log "$(log_of repair)")
    expect_contains "$log" ": RegisterConduit." "the registration in the repair's log"

    # The next version, deployed by the same line, upgrades.
    next_folder=$WORK/deploy-next
    mkdir "$next_folder"
    cp "$INSTALLERS/$NEXT_PACKAGE" "$next_folder/$CONDUIT_FILE_NAME.msi"
    run_setup "$next_folder" "$SHEET_INSTALL"
    expect_sheet_status msi Success "upgrade"
    expect_installed_in "$DEFAULT_FOLDER" "$NEXT_VERSION"

    # The first deployment's removal line, run from its own folder.
    run_setup "$SHEET_FOLDER" "$SHEET_UNINSTALL"
    expect_sheet_status msi Success "removal of the next version by the first one's line"
    expect_sheet_detection no "removed, by the sheet's rule"
    expect_removed_from "$DEFAULT_FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    log=$(msiexec_log "$(log_of removal)")
    expect_contains "$log" ": UnregisterConduit." "the removal in its own log"
    log=$(msiexec_log "$(log_of install)")
    expect_contains "$log" ": RegisterConduit." "the install's log kept"
    # With nothing installed the line runs no msiexec: its log stays as it was.
    log=$(msiexec_log "$(log_of removal)")
    run_setup "$SHEET_FOLDER" "$SHEET_UNINSTALL"
    expect_eq "$(msiexec_log "$(log_of removal)")" "$log" "the removal's log, with nothing installed"

    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status msi Success "installation again"
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_setup "$SHEET_FOLDER" "$SHEET_UNINSTALL"
    expect_sheet_status msi Failure "removal during a synchronisation"
    # Wine's rollback of a removal does not publish the product again, as
    # Windows does: what stays is checked instead, and the product goes by
    # its package (Wine's msiexec no longer knows it by its code then).
    [ -f "$(linux_path "$DEFAULT_FOLDER")/$CONDUIT_DLL" ] || fail "$CONDUIT_DLL removed by the refused removal"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$DEFAULT_FOLDER\\$CONDUIT_DLL" \
        "registration kept by the refused removal"
    sim set "$(windows_path "$HOTSYNC")" idle
    run_msiexec "/x $PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"

    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    run_setup "$SHEET_FOLDER" "$SHEET_INSTALL"
    expect_sheet_status msi Failure "a registration refused"
    expect_sheet_detection no "not installed after the failure"
}

run_wine_case "$1"
