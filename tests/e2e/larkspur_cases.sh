#!/usr/bin/env bash
# End-to-end cases for the tool built for a second, made-up conduit
# (tests/conduits/larkspur.conduit): its own texts and registration, the
# same behaviour and exit statuses. Usage: larkspur_cases.sh CASE
# Needs TARNSET (that build's tool), HOTSYNC_SIM and CONDUIT_VALUES (that
# build's values).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/native_run_lib.sh"

INSTALLED_LINE="Conduit $CONDUIT_NAME installed sucessfully"$'\n'
UNINSTALLED_LINE="Conduit $CONDUIT_NAME uninstalled"$'\n'

case_install_and_uninstall() {
    new_scene
    sim register "$HOTSYNC" "$CONDUIT_CREATOR_ID" "/old/$CONDUIT_DLL"
    run_tarnset "$INSTALLER"
    expect_run 0 "$INSTALLED_LINE" ""
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$(expected_registration "$INSTALLER/$CONDUIT_DLL")" \
        "stored registration"
    expect_journal_contains "CmRemoveConduitByCreatorID(\"$CONDUIT_CREATOR_ID\") = 0" "earlier registration removed"
    reading=$(registration_of Qzvk)
    expect_eq "$reading" "" "no Tarnvale registration"
    run_tarnset /u
    expect_run 0 "$UNINSTALLED_LINE" ""
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "registration removed"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

case_usage_names_the_tool() {
    new_scene
    local usage
    printf -v usage 'Invalid parameters\nUsage install:\n  %s <conduit dll dir>\nUsage uninstall:\n  %s /u\n' \
        "$CONDUIT_TOOL_CAPITALS" "$CONDUIT_TOOL_CAPITALS"
    run_tarnset
    expect_run 255 "$usage" ""
}

case_looks_for_its_own_dll() {
    new_scene
    mv "$INSTALLER/$CONDUIT_DLL" "$INSTALLER/TarnvaleSync.dll"
    run_tarnset "$INSTALLER"
    expect_run 1 "" "$CONDUIT_CAPTION: Error: conduit dll not found!"$'\n'
}

case_synchronisation_in_progress_is_2() {
    new_scene
    sim set "$HOTSYNC" syncing
    for argument in /u "$INSTALLER"; do
        run_tarnset "$argument"
        expect_run 2 "" "$CONDUIT_CAPTION: Error: HotSync in progress!"$'\n'
    done
    expect_journal_lacks "HsSetAppStatus" "manager never asked to close"
}

case_no_hotsync_is_3() {
    new_scene
    rm -r "$HOTSYNC"
    for argument in /u "$INSTALLER"; do
        run_tarnset "$argument"
        expect_run 3 "" "$CONDUIT_CAPTION: Error: Conduit Manager, unable to access registry!"$'\n'
    done
}

run_case "$1"
