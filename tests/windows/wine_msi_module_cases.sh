#!/usr/bin/env bash
# What the MSI module does in packages nobody here wrote beyond the case
# table, run under Wine for the packages of a setup's description
# (SETUP_DESCRIPTION: msi-chezdav, msi-virt-viewer): what Wine's msiexec can
# show of a scenario whose table case it cannot. Usage:
# SETUP_DESCRIPTION=<name> wine_msi_module_cases.sh CASE (see wine_lib.sh
# for what it needs).
source "$(dirname "$0")/wine_lib.sh"
shopt -s inherit_errexit
use_conduit_build
source "$(dirname "$0")/msi_example_lib.sh"
SETUPS=$(cd "$(dirname "$0")/setups" && pwd)
DESCRIPTION=$SETUPS/${SETUP_DESCRIPTION:?no setup description named}.txt
[ -f "$DESCRIPTION" ] || fail "no description $DESCRIPTION"
setup_forget() { :; }
CHECKS=$SETUPS/$SETUP_DESCRIPTION.sh
# shellcheck disable=SC1090
[ ! -f "$CHECKS" ] || source "$CHECKS"

# One key's value of the description, which must give it.
description_value() { # key
    local value
    value=$(tr -d '\r' <"$DESCRIPTION" | sed -n "s/^$1 = //p")
    [ -n "$value" ] || fail "$DESCRIPTION gives no $1"
    printf '%s' "$value"
}

# A path of the description, on the Linux side: the build's setups are
# under %TARNSET_CONDUIT_BUILD%.
description_path() { # key
    local value
    value=$(description_value "$1")
    [[ "$value" == %TARNSET_CONDUIT_BUILD%\\* ]] || fail "$1 of $DESCRIPTION is not in the conduit build: $value"
    value=${value#%TARNSET_CONDUIT_BUILD%}
    printf '%s' "$CONDUIT_BUILD${value//\\//}"
}

# The properties the description's install line gives after msiexec's own
# switches (its folder, where it installs elsewhere), {folder} filled in.
description_install_properties() {
    local line prefix='msiexec /i "{setup}" /qn /norestart /l*v "{work}\msiexec.log"' folder
    line=$(description_value install)
    [[ "$line" == "$prefix"* ]] || fail "the install line of $DESCRIPTION is not msiexec's as this suite runs it: $line"
    folder=$(description_value folder)
    folder=${folder/\%ProgramFiles\%/C:\\Program Files}
    line=${line#"$prefix"}
    printf '%s' "${line//\{folder\}/$folder}"
}

MSI_PACKAGES=("$(description_path setup)" "$(description_path next)")
INSTALL_PROPERTIES=$(description_install_properties)
MODULE_FOLDER=$(description_value folder)
MODULE_FOLDER=${MODULE_FOLDER/\%ProgramFiles\%/C:\\Program Files}

# The products of the case's packages, the install folder and what the
# setup's checks name beside them.
module_forget() {
    msi_forget
    rm -rf "$(linux_path "$MODULE_FOLDER")"
    setup_forget
}

module_scene() {
    new_scene
    module_forget
}

# The case's product goes with it, however it ended: the other suites'
# cases share the session.
module_cleanup() {
    stop_windows_programs
    module_forget
}
SCENE_CLEANUP=module_cleanup

# A failed upgrade of a package whose own Upgrade table finds the earlier
# version (OLDERVERSIONBEINGUPGRADED, not MajorUpgrade's
# WIX_UPGRADE_DETECTED): the rollback runs the undo action that registers
# the earlier version again, as the module's own package's does. Wine's
# msiexec brings back none of the earlier version's files (the table's
# failed_upgrade_keeps_the_earlier_install cannot be shown here) and runs
# the undo action once they are gone, so that it cannot start: the case
# checks that msiexec ran it in the rollback. Wine's msiexec ends the
# failed upgrade 1627, where Windows gives 1603.
case_failed_upgrade_undone_in_the_rollback() {
    module_scene
    msi_run "/i $(windows_path "${MSI_PACKAGES[0]}")$INSTALL_PROPERTIES"
    expect_eq "$STATUS" 0 "msiexec exit status of the first install"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    msi_run "/i $(windows_path "${MSI_PACKAGES[1]}")$INSTALL_PROPERTIES"
    [[ " 1603 1627 " == *" $STATUS "* ]] || fail "msiexec exit status of the upgrade: expected 1603 1627, got $STATUS"
    local log started
    log=$(tr -d '\r' <"$MSI_TOOL_LOG")
    expect_contains "$log" "Undoing the registration: " "the failed registration undone by the wrapper"
    started=$(actions_started)
    expect_eq "$started" "UndoUpgradeRegistration RegisterConduit RegisterConduit UndoUpgradeRegistration " \
        "the undo action run in the rollback"
}

run_wine_case "$1"
