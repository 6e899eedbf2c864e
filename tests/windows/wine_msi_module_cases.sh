#!/usr/bin/env bash
# What the MSI module does in packages nobody here wrote beyond the case
# table, run under Wine through their table adapters (INSTALLER_ADAPTER:
# msi-chezdav, msi-virt-viewer): what Wine's msiexec can show of a
# scenario whose table case it cannot. Usage:
# INSTALLER_ADAPTER=<name> wine_msi_module_cases.sh CASE (see wine_lib.sh
# for what it needs).
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/adapters/${INSTALLER_ADAPTER:?no installer adapter named}.sh"

module_scene() {
    new_scene
    adapter_forget
}

# The case's product goes with it, however it ended: the other suites'
# cases share the session.
module_cleanup() {
    stop_windows_programs
    adapter_forget
}
SCENE_CLEANUP=module_cleanup

# A failed upgrade of a package whose own Upgrade table finds the earlier
# version (OLDERVERSIONBEINGUPGRADED, not MajorUpgrade's
# WIX_UPGRADE_DETECTED): the rollback runs the undo action that registers
# the earlier version again, as the module's own package's does. Wine's
# msiexec brings back none of the earlier version's files (the table's
# failed_upgrade_keeps_the_earlier_install cannot be shown here) and runs
# the undo action once they are gone, so that it cannot start: the case
# checks that msiexec ran it in the rollback.
case_failed_upgrade_undone_in_the_rollback() {
    module_scene
    adapter_install
    expect_eq "$STATUS" 0 "msiexec exit status of the first install"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    adapter_upgrade
    [[ " $(adapter_status failed) " == *" $STATUS "* ]] ||
        fail "msiexec exit status of the upgrade: expected $(adapter_status failed), got $STATUS"
    local log started
    log=$(tr -d '\r' <"$MSI_TOOL_LOG")
    expect_contains "$log" "Undoing the registration: " "the failed registration undone by the wrapper"
    started=$(actions_started)
    expect_eq "$started" "UndoUpgradeRegistration RegisterConduit RegisterConduit UndoUpgradeRegistration " \
        "the undo action run in the rollback"
}

run_wine_case "$1"
