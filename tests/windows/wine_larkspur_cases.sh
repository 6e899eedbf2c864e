#!/usr/bin/env bash
# The 32-bit exe built for the second, made-up conduit
# (tests/conduits/larkspur.conduit) under Wine: its success line, its
# registration, and its own caption on the real warning box.
# Usage: wine_larkspur_cases.sh CASE (see wine_lib.sh for what it
# needs; the exe is in the second conduit's build, CONDUIT_BUILD, whose
# values wine_lib.sh reads).
source "$(dirname "$0")/wine_lib.sh"

TARNSET_EXE=$CONDUIT_BUILD/$CONDUIT_TOOL.exe
CAPTION=$CONDUIT_CAPTION

case_install_then_box_with_its_caption() {
    new_scene
    local directory
    directory=$(windows_path "$INSTALLER")
    run_tarnset "$directory"
    expect_eq "$STATUS" 0 "exit status"
    expect_eq "$OUT" "Conduit $CONDUIT_NAME installed sucessfully"$'\n' "standard output"
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID")" "$(expected_registration "$directory\\$CONDUIT_DLL")" \
        "stored registration"

    sim set "$(windows_path "$HOTSYNC")" syncing
    run_tarnset_with_box $'Error: HotSync in progress!\n' /u
    expect_eq "$STATUS" 2 "exit status: run again later"
    expect_eq "$OUT" "" "standard output"
    expect_contains "$(registration_of "$CONDUIT_CREATOR_ID")" "module=$CONDUIT_MODULE" "registration kept"
}

run_wine_case "$1"
