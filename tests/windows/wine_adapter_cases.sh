#!/usr/bin/env bash
# An installer driven through its adapter (adapters/ADAPTER.sh, as the
# installer case table drives it) in its simplest flows, so that an adapter
# is known to work on its own: a silent install to the default folder,
# registered, and the quiet uninstall of its entry, which leaves nothing;
# an upgrade over it, and one that fails; an install refused by a
# synchronisation that ends after the tool's first look.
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
    expect_installed
    expect_journal_contains "$ADAPTER_TOOL_FOLDER\\CondMgr.dll CmGetHotSyncExecPath" "the tool's working directory"
    expect_uninstalled
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

expect_installed() {
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')" "$ADAPTER_FOLDER\\$CONDUIT_DLL" \
        "registered name"
    local file
    for file in "$TOOL_EXE" CondMgr.dll; do
        [ -f "$(linux_path "$ADAPTER_TOOL_FOLDER")/$file" ] || fail "no $file in $ADAPTER_TOOL_FOLDER"
        [ ! -e "$(linux_path "$ADAPTER_TOOL_FOLDER")/$file.previous" ] || fail "the earlier $file's copy left"
    done
    [ -f "$(linux_path "$ADAPTER_FOLDER")/$CONDUIT_DLL" ] || fail "no $CONDUIT_DLL in $ADAPTER_FOLDER"
    expect_contains "$(adapter_entry)" " $ADAPTER_FOLDER" "the entry, in the install folder"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

expect_uninstalled() {
    adapter_uninstall
    expect_status done "uninstall"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "" "registration removed"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "the uninstall left $(ls -AR "$(linux_path "$ADAPTER_FOLDER")") in $ADAPTER_FOLDER"
    expect_eq "$(adapter_entry)" "" "no entry after the uninstall"
}

case_upgrade_keeps_one_install() {
    new_scene
    adapter_forget
    adapter_install
    expect_status done "install"
    local first
    first=$(adapter_entry)
    adapter_upgrade
    expect_status done "upgrade"
    expect_installed
    [ "$(adapter_entry)" != "$first" ] || fail "the entry still says $first"
    expect_uninstalled
}

# The earlier install's files, marked (a PE file takes bytes at its end),
# so that a case can tell them from the next version's, which are the same.
EARLIER_FILES=("$ADAPTER_FOLDER\\$CONDUIT_DLL" "$ADAPTER_TOOL_FOLDER\\$TOOL_EXE" "$ADAPTER_TOOL_FOLDER\\CondMgr.dll")
mark_earlier_files() {
    local file
    for file in "${EARLIER_FILES[@]}"; do
        printf 'earlier install' >>"$(linux_path "$file")"
    done
}

expect_earlier_files() {
    local file
    for file in "${EARLIER_FILES[@]}"; do
        [ "$(tail -c 15 "$(linux_path "$file")" 2>/dev/null)" = "earlier install" ] || fail "the earlier $file not back"
    done
}

# Rollback removes what setup made, not what it replaced: an upgrade that
# fails must have kept the earlier files aside to put them back.
case_failed_upgrade_keeps_the_earlier_install() {
    new_scene
    adapter_forget
    adapter_install
    expect_status done "install"
    local first
    first=$(adapter_entry)
    mark_earlier_files
    sim set "$(windows_path "$HOTSYNC")" syncing
    adapter_upgrade
    expect_status busy "upgrade during a synchronisation"
    sim set "$(windows_path "$HOTSYNC")" idle
    expect_installed
    expect_earlier_files
    expect_eq "$(adapter_entry)" "$first" "the earlier entry"
    expect_uninstalled
}

# tarnset answers 2 before it registers anything: an undoing /u would find
# the synchronisation over and take the registration another install made.
case_busy_install_keeps_another_registration() {
    new_scene
    adapter_forget
    sim register "$(windows_path "$HOTSYNC")" "$CONDUIT_CREATOR_ID" "$EARLIER_DLL"
    sim set "$(windows_path "$HOTSYNC")" syncing
    sim set "$(windows_path "$HOTSYNC")" sync-checks 1
    adapter_install
    expect_status busy "install"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$EARLIER_REGISTRATION" "earlier registration untouched"
    [ ! -e "$(linux_path "$ADAPTER_TOOL_FOLDER")" ] || fail "the refused install left $ADAPTER_TOOL_FOLDER"
    expect_eq "$(adapter_entry)" "" "no entry"
}

run_wine_case "$1"
