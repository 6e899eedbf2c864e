#!/usr/bin/env bash
# The cases every installer that carries tarnset must pass, whoever wrote
# it: the example installers and installers written elsewhere that took in a
# module. One adapter per installer (adapters/<name>.sh) says how to install,
# upgrade and uninstall it, which exit status means what, where its log is
# and how Windows lists it. The table's checks are all here; an example
# installer's adapter adds what its own suite would check of the same
# scenario, at a case's moments (installer_checks), so that no scenario is
# staged twice for one installer.
# Usage: INSTALLER_ADAPTER=<name> wine_table_cases.sh CASE (see wine_lib.sh
# for what it needs).
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/adapters/${INSTALLER_ADAPTER:?no installer adapter named}.sh"
# What an adapter must define: a function missing (or misspelt) would fail
# only inside the "$(...)" that calls it, and read as an empty answer.
for adapter_function in adapter_forget adapter_install adapter_upgrade adapter_uninstall adapter_entry \
    adapter_status adapter_log; do
    declare -F "$adapter_function" >/dev/null || fail "adapters/$INSTALLER_ADAPTER.sh defines no $adapter_function"
done
for adapter_variable in ADAPTER_FOLDER ADAPTER_TOOL_FOLDER; do
    [ -n "${!adapter_variable:-}" ] || fail "adapters/$INSTALLER_ADAPTER.sh sets no $adapter_variable"
done

table_scene() {
    new_scene
    adapter_forget
}

# What a case leaves of its installer goes with it, however the case ends:
# the other suites' cases share the session, and an MSI product left there
# would turn their msiexec /i into a second install or a downgrade.
table_cleanup() {
    stop_windows_programs
    adapter_forget
}
SCENE_CLEANUP=table_cleanup

# At a moment of a case (`installer_checks <moment>`), the adapter's
# adapter_checks_<case>_<moment>, where it defines one. STATUS, the trace
# in $WORK and the adapter's log are still the last run's.
installer_checks() { # moment
    local hook=adapter_checks_${FUNCNAME[1]#case_}_$1
    if declare -F "$hook" >/dev/null; then "$hook"; fi
}

# <case>_<moment> for every moment of every case, read from the cases.
table_moments() {
    local name
    for name in $(declare -F | sed -n 's/^declare -f case_//p'); do
        declare -f "case_$name" | sed -n "s/^ *installer_checks \([a-z_]*\);\{0,1\}\$/${name}_\1/p"
    done
}

# A hook whose case or moment is misspelt would never run: a check that
# cannot fail.
refuse_hooks_of_no_moment() {
    local moments hook
    moments=$(table_moments)
    for hook in $(declare -F | sed -n 's/^declare -f adapter_checks_//p'); do
        grep -qxF "$hook" <<<"$moments" ||
            fail "adapters/$INSTALLER_ADAPTER.sh: adapter_checks_$hook is at no moment of a case"
    done
}

# The last run ended with a status that means `cause` for this installer.
expect_status() { # cause what
    local statuses
    statuses=$(adapter_status "$1")
    [[ " $statuses " == *" $STATUS "* ]] ||
        fail "$2: expected $statuses ($1), got $STATUS; the log: $(adapter_log)"
}

# Installed in the default folder: the DLL, the tool beside its CondMgr.dll,
# the registration with the description's values, an entry, and the HotSync
# Manager running again.
expect_installed() { # what
    local folder tool
    folder=$(linux_path "$ADAPTER_FOLDER")
    tool=$(linux_path "$ADAPTER_TOOL_FOLDER")
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" \
        "$(expected_registration "$ADAPTER_FOLDER\\$CONDUIT_DLL")" "$1: the registration"
    [ -f "$folder/$CONDUIT_DLL" ] || fail "$1: no $CONDUIT_DLL in $ADAPTER_FOLDER"
    [ -f "$tool/$TOOL_EXE" ] && [ -f "$tool/CondMgr.dll" ] || fail "$1: no $TOOL_EXE and CondMgr.dll in $ADAPTER_TOOL_FOLDER"
    [ -n "$(adapter_entry)" ] || fail "$1: no Add/Remove Programs entry"
    expect_eq "$(manager_state)" 1 "$1: HotSync Manager running again"
}

expect_nothing_installed() { # what
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL" ] || fail "$1: $CONDUIT_DLL left in $ADAPTER_FOLDER"
    reading=$(adapter_entry)
    expect_eq "$reading" "" "$1: no Add/Remove Programs entry"
}

# No copy that an upgrade kept aside is left once it has ended.
expect_no_copies_kept() { # what
    local copies
    copies=$(find "$(linux_path "$ADAPTER_FOLDER")" -name '*.previous' 2>/dev/null)
    expect_eq "$copies" "" "$1: copies kept aside"
}

case_install_to_the_default_folder() {
    table_scene
    adapter_install
    expect_status done "setup"
    expect_installed "installed"
    # tarnset ran in its folder: that CondMgr.dll was asked first.
    expect_journal_contains "$ADAPTER_TOOL_FOLDER\\CondMgr.dll CmGetHotSyncExecPath" "tarnset's working directory"
    installer_checks installed
}

case_upgrade() {
    table_scene
    adapter_install
    expect_status done "first install"
    local first
    first=$(adapter_entry)
    echo earlier >"$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL"
    adapter_upgrade
    expect_status done "upgrade"
    expect_installed "upgraded"
    reading=$(cat "$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL")
    expect_eq "$reading" "" "the new DLL in place"
    expect_no_copies_kept "upgraded"
    expect_eq "$(adapter_entry | wc -l)" 1 "one entry (the first: $first)"
}

# A first install whose registration the Conduit Manager refuses: what
# tarnset made of it is removed again, and so is the install.
case_failed_registration_undone() {
    table_scene
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    installer_checks staged
    adapter_install
    expect_status failed "setup"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
    expect_nothing_installed "after the failed install"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    installer_checks refused
}

# An upgrade whose registration the Conduit Manager refuses leaves the
# earlier install's files where they were; once the cause is gone, the
# uninstall leaves nothing.
case_failed_upgrade_keeps_the_earlier_install() {
    table_scene
    adapter_install
    expect_status done "first install"
    echo earlier >"$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL"
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile -1008
    adapter_upgrade
    expect_status failed "upgrade"
    expect_eq "$(cat "$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL" 2>/dev/null || true)" earlier \
        "the earlier DLL in its place"
    expect_no_copies_kept "after the failed upgrade"
    [ -n "$(adapter_entry)" ] || fail "the earlier install's entry is gone"
    installer_checks refused
    sim fail "$(windows_path "$HOTSYNC")" CmSetCreatorFile 0
    adapter_uninstall
    expect_status done "uninstall"
    expect_nothing_installed "uninstalled"
}

# Another install's registration, and a synchronisation that ends right
# after tarnset has seen it: setup stops with nothing changed. A removal
# run after that refusal (tarnset says 2 before it changes anything) would
# find the manager idle and take the other install's registration.
case_busy_install_refused_with_nothing_changed() {
    table_scene
    sim register "$(windows_path "$HOTSYNC")" "$CONDUIT_CREATOR_ID" "$EARLIER_DLL"
    sim set "$(windows_path "$HOTSYNC")" syncing
    sim set "$(windows_path "$HOTSYNC")" sync-checks 1
    adapter_install
    expect_status busy "setup"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$EARLIER_REGISTRATION" "the other registration untouched"
    expect_nothing_installed "after the refusal"
    installer_checks refused
    adapter_install
    expect_status done "setup run again once the synchronisation is over"
    expect_installed "installed"
}

case_uninstall_during_a_synchronisation() {
    table_scene
    adapter_install
    expect_status done "setup"
    installer_checks installed
    sim set "$(windows_path "$HOTSYNC")" syncing
    adapter_uninstall
    expect_status uninstall_busy "uninstall"
    expect_installed "still installed"
    installer_checks refused
    sim set "$(windows_path "$HOTSYNC")" idle
    adapter_uninstall
    expect_status done "uninstall run again"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    expect_nothing_installed "uninstalled"
    installer_checks removed
}

# With the HotSync installation gone there is nothing to unregister: the
# uninstall goes on and removes the files.
case_uninstall_after_hotsync_is_gone() {
    table_scene
    adapter_install
    expect_status done "setup"
    rm -r "$HOTSYNC"
    adapter_uninstall
    expect_status uninstall_no_hotsync "uninstall"
    expect_nothing_installed "uninstalled"
    installer_checks removed
}

case_nothing_left_at_the_end() {
    table_scene
    adapter_install
    expect_status done "setup"
    adapter_upgrade
    expect_status done "upgrade"
    adapter_uninstall
    expect_status done "uninstall"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    reading=$(adapter_entry)
    expect_eq "$reading" "" "no Add/Remove Programs entry"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "left behind in $ADAPTER_FOLDER: $(ls -AR "$(linux_path "$ADAPTER_FOLDER")")"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    installer_checks removed
}

refuse_hooks_of_no_moment
run_wine_case "$1"
