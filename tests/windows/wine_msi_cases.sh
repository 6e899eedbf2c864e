#!/usr/bin/env bash
# The example Windows Installer package (examples/installer/tarnvale.wxs),
# built with wixl and msibuild, run by Wine's msiexec against the simulated
# platform. Usage: wine_msi_cases.sh CASE (see wine_lib.sh for what it needs).
# Wine's msiexec ends a failed installation with 1627 where Windows gives
# 1603, and reports success when an action cannot be started at all: the
# cases check what the package did, not only msiexec's status. The Wine
# prefix is shared by the cases: each starts from a machine where Tarnvale
# never was.
source "$(dirname "$0")/wine_lib.sh"

PACKAGE=Tarnvale.msi
NEXT_PACKAGE=Tarnvale-next.msi
DISPLAY_NAME="Tarnvale conduit for HotSync"
PRODUCT_KEY='HKLM\Software\Tarnvale'
UNINSTALL_KEYS='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
DEFAULT_FOLDER='C:\Program Files\Tarnvale'
# Where the package keeps tarnset.exe and CondMgr.dll, under the install folder.
TOOL_SUBFOLDER=tarnset
INSTALL_FAILED="1603 (Windows) or 1627 (Wine)"

# msiexec with a command line as an installer author's user types it, from
# the build folder that holds the packages; its verbose log in the case's
# folder. Sets STATUS.
run_msiexec() { # arguments
    run_setup "$WINDOWS_BUILD" "msiexec $1 /qn /l*v $(windows_path "$WORK/msiexec.log")"
}

expect_install_failed() {
    [[ "$STATUS" == 1603 || "$STATUS" == 1627 ]] || fail "msiexec exit status: expected $INSTALL_FAILED, got $STATUS"
}

# The package's Add/Remove Programs entries, "<version> <install location>"
# a line, read with one run of reg.
installed_products() {
    local uninstall key
    uninstall=$(registry_tree "$UNINSTALL_KEYS") || return
    while IFS= read -r key; do
        [ "$(value_in_tree "$uninstall" "$key" DisplayName)" = "$DISPLAY_NAME" ] || continue
        echo "$(value_in_tree "$uninstall" "$key" DisplayVersion) $(value_in_tree "$uninstall" "$key" InstallLocation)"
    done < <(keys_in_tree "$uninstall")
}

expect_installed_products() { # expected what
    local products
    products=$(installed_products)
    expect_eq "$products" "$1" "$2"
}

# An earlier case's product goes with its own package; whatever is left of
# it then fails the case here, not later.
new_msi_scene() {
    new_scene
    local products package
    products=$(installed_products)
    if [ -n "$products" ]; then
        for package in "$PACKAGE" "$NEXT_PACKAGE"; do
            run_msiexec "/x $package"
        done
        expect_installed_products "" "Tarnvale removed before the case"
    fi
    registry delete "$PRODUCT_KEY" /f >/dev/null
    rm -rf "$(linux_path "$DEFAULT_FOLDER")"
}

# A Windows folder as the installer writes a folder property: with a backslash.
property_form() { # Windows folder
    echo "$1\\"
}

expect_installed_in() { # Windows folder, version
    local folder
    folder=$(linux_path "$1")
    expect_eq "$(registration_of Qzvk | sed -n 's/^name=//p')" "$1\\TarnvaleSync.dll" "registered name"
    [ -f "$folder/TarnvaleSync.dll" ] || fail "TarnvaleSync.dll not installed in $1"
    local file
    for file in tarnset.exe CondMgr.dll; do
        [ -f "$folder/$TOOL_SUBFOLDER/$file" ] || fail "$file not kept in $1\\$TOOL_SUBFOLDER"
    done
    expect_installed_products "$2 $(property_form "$1")" "one Add/Remove Programs entry"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    # The tool ran in its subfolder: that CondMgr.dll was asked first.
    expect_journal_contains "$1\\$TOOL_SUBFOLDER\\CondMgr.dll CmGetHotSyncExecPath" "tarnset's working directory"
}

expect_removed_from() { # Windows folder
    expect_eq "$STATUS" 0 "msiexec exit status of the removal"
    [ ! -e "$(linux_path "$1")" ] || fail "the removal left $(ls -AR "$(linux_path "$1")") in $1"
    expect_installed_products "" "no Add/Remove Programs entry"
}

tarnset_log() {
    tr -d '\r' <"$WORK/tarnset.log" 2>/dev/null || true
}

VERSION=$(sed -n 's/^project(tarnset VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
NEXT_VERSION=${VERSION%.*}.$((${VERSION##*.} + 1))

# The default folder has a space; the log of tarnset's runs is in TEMP.
case_silent_install_and_removal() {
    new_msi_scene
    local temp log
    temp=$(timeout 120 "$WINE" cmd /c 'echo %TEMP%' | tr -d '\r')
    log=$(linux_path "$temp\\$CONDUIT_LOG_FILE")
    rm -f "$log"
    run_msiexec "/i $PACKAGE"
    expect_eq "$STATUS" 0 "msiexec exit status"
    expect_installed_in "$DEFAULT_FOLDER" "$VERSION"
    expect_contains "$(tr -d '\r' <"$log")" "tarnset.exe /s \"$DEFAULT_FOLDER\"
Conduit Tarnvale installed sucessfully
exit status 0" "tarnset's run in the log"

    run_msiexec "/x $PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"
    expect_eq "$(registration_of Qzvk)" "" "registration removed"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    expect_contains "$(tr -d '\r' <"$log")" "tarnset.exe /s /u
Conduit Tarnvale uninstalled
exit status 0" "the removal's run in the log"
}

# tarnset refuses while a synchronisation runs: the installation rolls back,
# the earlier registration stays, and the log says why.
case_install_while_synchronising_fails() {
    new_msi_scene
    sim register "$(windows_path "$HOTSYNC")" Qzvk 'C:\old\TarnvaleSync.dll'
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_msiexec "/i $PACKAGE TARNSETLOG=$(windows_path "$WORK/tarnset.log")"
    expect_install_failed
    [ ! -e "$(linux_path "$DEFAULT_FOLDER")" ] || fail "files left behind: $(ls -AR "$(linux_path "$DEFAULT_FOLDER")")"
    expect_installed_products "" "no Add/Remove Programs entry"
    expect_eq "$(registration_of Qzvk)" $'type=1\nname=C:\\old\\TarnvaleSync.dll' "earlier registration untouched"
    expect_contains "$(tarnset_log)" $'Error: HotSync in progress!\nexit status 2' "tarnset's message and status in the log"
}

# A major upgrade: the next version removes the first (and its registration),
# installs to its folder and registers again.
case_next_version_replaces_the_first() {
    new_msi_scene
    local first
    # Without a space: Wine's msiexec puts a backslash before a quoted folder.
    first=$(windows_path "$WORK/Programs/Tarnvale")
    run_msiexec "/i $PACKAGE INSTALLFOLDER=$first TARNSETLOG=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status of the first version"
    expect_installed_in "$first" "$VERSION"
    run_msiexec "/i $NEXT_PACKAGE TARNSETLOG=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status of the next version"
    expect_installed_in "$first" "$NEXT_VERSION"
    expect_eq "$(grep -c '^\[conduit ' "$HOTSYNC/hotsync-state.txt")" 1 "one registration"
    [ ! -e "$(linux_path "$DEFAULT_FOLDER")" ] || fail "the next version made a folder of its own"
    run_msiexec "/x $NEXT_PACKAGE"
    expect_removed_from "$first"
}

# Once the HotSync Manager is gone there is nothing to unregister: tarnset
# answers 3 and the removal goes on.
case_removal_after_hotsync_is_gone() {
    new_msi_scene
    run_msiexec "/i $PACKAGE TARNSETLOG=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status"
    rm -r "$HOTSYNC"
    run_msiexec "/x $PACKAGE TARNSETLOG=$(windows_path "$WORK/tarnset.log")"
    expect_removed_from "$DEFAULT_FOLDER"
    expect_contains "$(tarnset_log)" $'Error: Conduit Manager, unable to access registry!\nexit status 3\nNo HotSync installation' \
        "tarnset's message and status in the log"
}

# Any other failure stops the removal: the files and the registration stay,
# and a later removal succeeds. (Wine's rollback of a removal does not put the
# Add/Remove Programs entry back, as Windows does; the product stays
# installed all the same.)
case_removal_while_synchronising_stops() {
    new_msi_scene
    run_msiexec "/i $PACKAGE TARNSETLOG=$(windows_path "$WORK/tarnset.log")"
    expect_eq "$STATUS" 0 "msiexec exit status"
    sim set "$(windows_path "$HOTSYNC")" syncing
    run_msiexec "/x $PACKAGE TARNSETLOG=$(windows_path "$WORK/tarnset.log")"
    expect_install_failed
    expect_contains "$(tarnset_log)" $'Error: HotSync in progress!\nexit status 2' "tarnset's message and status in the log"
    local folder file
    folder=$(linux_path "$DEFAULT_FOLDER")
    for file in TarnvaleSync.dll "$TOOL_SUBFOLDER/tarnset.exe" "$TOOL_SUBFOLDER/CondMgr.dll"; do
        [ -f "$folder/$file" ] || fail "$file removed"
    done
    expect_eq "$(registration_of Qzvk | sed -n 's/^name=//p')" "$DEFAULT_FOLDER\\TarnvaleSync.dll" "registration kept"
    sim set "$(windows_path "$HOTSYNC")" idle
    run_msiexec "/x $PACKAGE"
    expect_removed_from "$DEFAULT_FOLDER"
    expect_eq "$(registration_of Qzvk)" "" "registration removed"
}

run_wine_case "$1"
