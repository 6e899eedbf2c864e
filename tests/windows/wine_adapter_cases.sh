#!/usr/bin/env bash
# An installer driven through its adapter (adapters/ADAPTER.sh, as the
# installer case table drives it) in the simplest flow, so that an adapter
# is known to work on its own: a silent install to the default folder,
# registered, and the quiet uninstall of its entry, which leaves nothing.
# Usage: ADAPTER=<name> wine_adapter_cases.sh CASE (see wine_lib.sh for the
# rest; CONDUIT_BUILD is the conduit's build).
source "$(dirname "$0")/wine_lib.sh"
use_conduit_build
source "$(dirname "$0")/adapters/${ADAPTER:?name the adapter in ADAPTER}.sh"

expect_status() { # cause what
    [[ " $(adapter_status "$1") " == *" $STATUS "* ]] ||
        fail "$2: exit status $STATUS, not one of $(adapter_status "$1"): $(adapter_log)"
}

case_silent_install_and_quiet_uninstall_leave_nothing() {
    new_scene
    adapter_forget
    expect_eq "$(adapter_entry)" "" "no entry before the install"
    adapter_install
    expect_status done "install"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$ADAPTER_FOLDER\\$CONDUIT_DLL" \
        "registered name"
    [ -f "$(linux_path "$ADAPTER_TOOL_FOLDER")/$TOOL_EXE" ] || fail "no $TOOL_EXE in $ADAPTER_TOOL_FOLDER"
    expect_journal_contains "$ADAPTER_TOOL_FOLDER\\CondMgr.dll CmGetHotSyncExecPath" "the tool's working directory"
    expect_contains "$(adapter_entry)" " $ADAPTER_FOLDER" "the entry, in the install folder"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
    adapter_uninstall
    expect_status done "uninstall"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "" "registration removed"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "the uninstall left $(ls -AR "$(linux_path "$ADAPTER_FOLDER")") in $ADAPTER_FOLDER"
    expect_eq "$(adapter_entry)" "" "no entry after the uninstall"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

run_wine_case "$1"
