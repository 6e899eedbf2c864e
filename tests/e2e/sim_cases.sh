#!/usr/bin/env bash
# Cases for hotsync-sim itself: clear refusals of bad input, and its view of
# the state. Usage: sim_cases.sh CASE. Needs HOTSYNC_SIM.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

# Runs hotsync-sim; sets STATUS, OUT and ERR.
run_sim() {
    OUT=$("$HOTSYNC_SIM" "$@" 2>"$WORK/stderr")
    STATUS=$?
    ERR=$(cat "$WORK/stderr")
}

case_bad_input_is_refused() {
    new_scene
    local arguments
    while IFS='|' read -r -a arguments; do
        run_sim "${arguments[@]}"
        expect_eq "$STATUS" 2 "exit status of: ${arguments[*]}"
        expect_contains "$ERR" "Usage: hotsync-sim" "usage text for: ${arguments[*]}"
    done <<LIST
frobnicate|$HOTSYNC
set|$HOTSYNC|sideways
set|$HOTSYNC|close-checks|soon
set|$HOTSYNC|close-checks|-3
fail|$HOTSYNC|CmInstallCreator|x12
register|$HOTSYNC|TooLong|/x
show
LIST
}

case_missing_or_broken_state_is_reported() {
    new_scene
    run_sim show "$WORK/nowhere"
    expect_eq "$STATUS" 1 "exit status without a state"
    expect_contains "$ERR" "cannot read $WORK/nowhere/hotsync-state.txt" "message"
    echo "garbage" >>"$HOTSYNC/hotsync-state.txt"
    run_sim show "$HOTSYNC"
    expect_eq "$STATUS" 1 "exit status with a broken state"
    expect_contains "$ERR" "cannot parse 'garbage'" "message"
}

case_show_lists_registrations() {
    new_scene
    run_sim show "$HOTSYNC"
    expect_eq "$OUT" $'HotSync Manager: running, idle (closes after 1 check, starts after 1 check)\nRegistered conduits: none' "empty install"
    sim register "$HOTSYNC" Qzvk "/a b/TarnvaleSync.dll"
    sim set "$HOTSYNC" stopped
    sim fail "$HOTSYNC" CmSetCreatorFile -1008
    run_sim show "$HOTSYNC"
    expect_eq "$OUT" "HotSync Manager: stopped, idle (closes after 1 check, starts after 1 check)
Scripted failure: CmSetCreatorFile answers -1008
Registered conduits: 1
CREATOR  TYPE  NAME                   DIRECTORY  FILE  REMOTE  MODULE  PRIORITY  INFO  INTEGRATE
Qzvk     1     /a b/TarnvaleSync.dll  -          -     -       -       -         -     -" "table"
    expect_eq "$(ls "$HOTSYNC")" $'CondMgr.dll\nHsApi.dll\nhotsync-state.txt' "no temporary file left"
}

"case_$1"
echo "PASS: $1"
