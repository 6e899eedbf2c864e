#!/usr/bin/env bash
# Cases for the simulated platform itself: clear refusals of bad input, its
# view of the state, and state kept whole under concurrent use.
# Usage: sim_cases.sh CASE. Needs HOTSYNC_SIM, and TARNSET for the cases
# that run the tool against a state.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Runs hotsync-sim; sets STATUS, OUT and ERR.
run_sim() {
    STATUS=0
    OUT=$("$HOTSYNC_SIM" "$@" 2>"$WORK/stderr") || STATUS=$?
    ERR=$(cat "$WORK/stderr")
}

# Runs tarnset from the installer folder against the install; sets STATUS, OUT and ERR.
run_tool() {
    STATUS=0
    OUT=$(cd "$INSTALLER" && HOTSYNC_SIM_DIR=$HOTSYNC timeout 50 "$TARNSET" "$@" 2>"$WORK/stderr") || STATUS=$?
    ERR=$(cat "$WORK/stderr")
}

# Each line: the arguments (| between them), the exit status, a part of the
# message, and a part of the usage line shown with it; where that is empty,
# no usage is shown: the arguments were right.
case_bad_arguments_are_named() {
    new_scene
    local line arguments status message usage
    while IFS='#' read -r line status message usage; do
        IFS='|' read -r -a arguments <<<"$line"
        run_sim "${arguments[@]}"
        expect_eq "$STATUS" "$status" "exit status of: $line"
        expect_contains "$ERR" "$message" "message for: $line"
        if [ -n "$usage" ]; then
            expect_contains "$ERR" "$usage" "usage for: $line"
        else
            expect_not_contains "$ERR" "Usage:" "no usage for: $line"
        fi
    done <<LIST
frobnicate|$HOTSYNC#2#unknown command 'frobnicate'#Usage: hotsync-sim COMMAND DIR
show#2#a directory is needed after show#Usage: hotsync-sim show DIR
set|$HOTSYNC|sideways#2#unknown setting 'sideways'#Usage: hotsync-sim set DIR SETTING
set|$HOTSYNC#2#a setting is needed#Usage: hotsync-sim set DIR SETTING
set|$HOTSYNC|close-checks#2#close-checks needs one value#Usage: hotsync-sim set DIR SETTING
set|$HOTSYNC|close-checks|soon#2#not 'soon'#Usage: hotsync-sim set DIR
set|$HOTSYNC|start-checks|-3#2#not '-3'#Usage: hotsync-sim set DIR
set|$HOTSYNC|close-checks|4294967297#2#not '4294967297'#Usage: hotsync-sim set DIR
set|$HOTSYNC|close-checks|-1#2#close-checks takes never or a whole number from 0 to 1000, not '-1'#Usage: hotsync-sim set DIR
set|$HOTSYNC|exec-path|sideways#2#exec-path takes one of normal unterminated partial claims-5000 claims-minus-1, not 'sideways'#Usage: hotsync-sim set DIR
set|$HOTSYNC|running|1#2#running takes no value#Usage: hotsync-sim set DIR
set|$HOTSYNC|no-delete-on-removal|/x#2#no-delete-on-removal takes no value#Usage: hotsync-sim set DIR
set|$HOTSYNC|delete-on-removal#2#delete-on-removal needs one value#Usage: hotsync-sim set DIR
fail|$HOTSYNC|CmInstalCreator|-1005#2#'CmInstalCreator' is no entry point#Usage: hotsync-sim fail DIR FUNCTION CODE
fail|$HOTSYNC|CmInstallCreator|x12#2#not 'x12'#Usage: hotsync-sim fail DIR FUNCTION CODE
fail|$HOTSYNC|CmInstallCreator|2147483648#2#not '2147483648'#Usage: hotsync-sim fail
fail|$HOTSYNC|CmInstallCreator#2#fail needs a function and a code#Usage: hotsync-sim fail
register|$HOTSYNC|TooLong|/x#2#not 'TooLong'#Usage: hotsync-sim register DIR CREATOR NAME
show|$HOTSYNC|extra#2#show takes nothing after the directory#Usage: hotsync-sim show DIR
create|$HOTSYNC|--force#2#create takes only --reset#Usage: hotsync-sim create DIR [--reset]
show|$WORK/nowhere#1#no simulated HotSync install in $WORK/nowhere (cannot read $WORK/nowhere/hotsync-state.txt: No such file or directory)#
journal|$WORK/nowhere#1#no simulated HotSync install in $WORK/nowhere#
set|$WORK/nowhere|idle#1#no simulated HotSync install in $WORK/nowhere#
create|$WORK/nowhere/deeper#1#cannot create the directory $WORK/nowhere/deeper: No such file or directory#
create|$HOTSYNC#1#already holds a simulated HotSync install; "create $HOTSYNC --reset" replaces it#
create|$INSTALLER#1#$INSTALLER already holds a CondMgr.dll or HsApi.dll; "create $INSTALLER --reset" replaces it#
LIST
    sim register "$HOTSYNC" Qzvk /x
    run_sim register "$HOTSYNC" Qzvk /y
    expect_eq "$STATUS" 1 "exit status of a second registration"
    expect_contains "$ERR" "creator Qzvk is already registered in $HOTSYNC" "message"
}

# Each line: what is done to a whole state file, @, and a part of the message.
# hotsync-sim refuses the file, the libraries answer -1006, and nobody
# replaces it with a fresh state.
case_bad_state_files_are_refused() {
    new_scene
    local good change message
    read_exactly good "$HOTSYNC/hotsync-state.txt"
    while IFS='@' read -r change message; do
        printf '%s' "$good" >"$HOTSYNC/hotsync-state.txt"
        eval "$change"
        local before
        before=$(od -c "$HOTSYNC/hotsync-state.txt")
        run_sim show "$HOTSYNC"
        expect_eq "$STATUS" 1 "exit status of show after: $change"
        expect_contains "$ERR" "$HOTSYNC/hotsync-state.txt" "path named after: $change"
        expect_contains "$ERR" "$message" "message after: $change"
        run_sim set "$HOTSYNC" idle
        expect_eq "$STATUS" 1 "exit status of set after: $change"
        run_tool /u
        expect_eq "$STATUS" 3 "the tool's exit status after: $change"
        expect_eq "$ERR" "ZevaRiva.dll: Error: Conduit Manager, unable to access registry!" "the tool after: $change"
        expect_eq "$(od -c "$HOTSYNC/hotsync-state.txt")" "$before" "state file untouched after: $change"
    done <<'LIST'
: >"$HOTSYNC/hotsync-state.txt"@empty: not a whole state file
head -c 60 <<<"$good" >"$HOTSYNC/hotsync-state.txt"@cut short
echo garbage >>"$HOTSYNC/hotsync-state.txt"@cut short
sed -i '1s/.*/# something else/' "$HOTSYNC/hotsync-state.txt"@not a simulated HotSync state file
sed -i 's/^manager.close_checks=.*/manager.close_checks=4294967297/' "$HOTSYNC/hotsync-state.txt"@:4: manager.close_checks must be never or a whole number from 0 to 1000, not '4294967297'
sed -i 's/^manager.close_checks=.*/manager.close_checks=-1/' "$HOTSYNC/hotsync-state.txt"@manager.close_checks must be never or a whole number from 0 to 1000, not '-1'
sed -i 's/^manager.start_checks=.*/manager.start_checks=-3/' "$HOTSYNC/hotsync-state.txt"@manager.start_checks must be never or a whole number
sed -i 's/^condmgr.removal_starts_sync=.*/condmgr.removal_starts_sync=yes/' "$HOTSYNC/hotsync-state.txt"@condmgr.removal_starts_sync must be 0 or 1, not 'yes'
sed -i 's/^manager.running=.*/manager.running=2/' "$HOTSYNC/hotsync-state.txt"@manager.running must be 0 or 1, not '2'
sed -i 's/^manager.pending=.*/manager.pending=later/' "$HOTSYNC/hotsync-state.txt"@manager.pending must be one of none close start
sed -i 's/^journal=.*/journal=1\nfail.CmInstalCreator=-1005/' "$HOTSYNC/hotsync-state.txt"@fail.CmInstalCreator names no entry point
sed -i 's/^journal=.*/journal=1\nfail.CmInstallCreator=0/' "$HOTSYNC/hotsync-state.txt"@fail.CmInstallCreator must be a non-zero 32-bit whole number
sed -i 's/^journal=.*/journal=1\njournal=0/' "$HOTSYNC/hotsync-state.txt"@journal appears twice
sed -i 's/^journal=.*/journal=1\nmanager.colour=blue/' "$HOTSYNC/hotsync-state.txt"@unknown setting 'manager.colour'
sed -i '/^manager.syncing=/d' "$HOTSYNC/hotsync-state.txt"@missing manager.syncing
sed -i 's/^end$/[conduit Qzvk]\ntype=7\nend/' "$HOTSYNC/hotsync-state.txt"@type must be 0 or 1, not '7'
sed -i 's/^end$/[conduit Qzvk]\ntype=1\ncolour=blue\nend/' "$HOTSYNC/hotsync-state.txt"@unknown conduit value 'colour'
sed -i 's/^end$/[conduit Qzvk]\ntype=1\npriority=high\nend/' "$HOTSYNC/hotsync-state.txt"@priority must be a 32-bit whole number
sed -i 's/^end$/[conduit Qz]\ntype=1\nend/' "$HOTSYNC/hotsync-state.txt"@a creator ID is four printable characters
LIST
}

case_crlf_state_is_read_as_lf() {
    new_scene
    sim register "$HOTSYNC" Qzvk /old/TarnvaleSync.dll
    sed -i 's/$/\r/' "$HOTSYNC/hotsync-state.txt"
    run_sim show "$HOTSYNC"
    expect_eq "$STATUS" 0 "exit status of show"
    expect_contains "$OUT" "Qzvk     1     /old/TarnvaleSync.dll" "registration read"
    run_tool /u
    expect_eq "$STATUS" 0 "the tool's exit status"
    expect_eq "$OUT" "Conduit Tarnvale uninstalled" "the tool reads it too"
}

case_create_guards_existing_installs() {
    new_scene
    sim register "$HOTSYNC" Qzvk /x
    run_sim create "$HOTSYNC"
    expect_eq "$STATUS" 1 "exit status over an install"
    expect_contains "$(registration_of Qzvk)" "name=/x" "install kept"
    run_sim create "$HOTSYNC" --reset
    expect_eq "$STATUS" 0 "exit status of --reset"
    expect_eq "$OUT" "Simulated HotSync install reset in $HOTSYNC" "message"
    reading=$(registration_of Qzvk)
    expect_eq "$reading" "" "reset to no registrations"

    local own_folder own_size
    own_folder=$(dirname "$HOTSYNC_SIM")
    own_size=$(stat -c %s "$own_folder/CondMgr.dll")
    for folder in "$own_folder" "$own_folder/."; do
        run_sim create "$folder" --reset
        expect_eq "$STATUS" 1 "exit status in its own folder"
        expect_contains "$ERR" "hotsync-sim copies its libraries from there" "message"
    done
    expect_eq "$(stat -c %s "$own_folder/CondMgr.dll")" "$own_size" "its own CondMgr.dll intact"
}

case_show_lists_state_and_registrations() {
    new_scene
    run_sim show "$HOTSYNC"
    expect_eq "$OUT" "HotSync Manager: running, idle (closes after 1 check, starts after 1 check)
Pending change: none
Journal: on
Registered conduits: none" "empty install"
    sim register "$HOTSYNC" Qzvk "/a b/TarnvaleSync.dll"
    sim set "$HOTSYNC" close-checks never
    sim set "$HOTSYNC" start-checks 3
    sim set "$HOTSYNC" journal-off
    sim set "$HOTSYNC" exec-path unterminated
    sim fail "$HOTSYNC" CmSetCreatorFile -1008
    sim set "$HOTSYNC" delete-on-removal "/a b/TarnvaleSync.dll"
    sim set "$HOTSYNC" sync-on-removal
    # As a close requested of a manager that never closes leaves it.
    sed -i 's/^manager.pending=.*/manager.pending=close/; s/^manager.pending_checks=.*/manager.pending_checks=never/' \
        "$HOTSYNC/hotsync-state.txt"
    run_sim show "$HOTSYNC"
    expect_eq "$OUT" "HotSync Manager: running, idle (never closes, starts after 3 checks)
Pending change: close, never completes
Journal: off
Misbehaviour: CmGetHotSyncExecPath answers unterminated
On removal: CmRemoveConduitByCreatorID deletes /a b/TarnvaleSync.dll
On removal: CmRemoveConduitByCreatorID starts a synchronisation
Scripted failure: CmSetCreatorFile answers -1008
Registered conduits: 1
CREATOR  TYPE  NAME                   DIRECTORY  FILE  REMOTE  MODULE  PRIORITY  INFO  INTEGRATE
Qzvk     1     /a b/TarnvaleSync.dll  -          -     -       -       -         -     -" "table"
    sim set "$HOTSYNC" running
    sim set "$HOTSYNC" no-delete-on-removal
    sim set "$HOTSYNC" no-sync-on-removal
    run_sim show "$HOTSYNC"
    expect_contains "$OUT" "Pending change: none" "starting or stopping by hand ends a pending change"
    expect_not_contains "$OUT" "On removal" "the removal's side effects switched off"
    expect_eq "$(ls "$HOTSYNC" | grep -c tmp)" 0 "no temporary file left"
}

case_journal_without_calls() {
    new_scene
    sim set "$HOTSYNC" journal-off
    run_sim journal "$HOTSYNC"
    expect_eq "$STATUS" 0 "exit status"
    expect_contains "$OUT" "no library calls recorded" "message"
}

# Several processes change one install at once: writers of distinct
# registrations, a writer of settings, the tool installing and removing, and
# a reader. Nothing may be lost, and the reader must always see a whole state.
case_concurrent_changes_keep_everything() {
    new_scene
    local rounds=${CONCURRENT_ROUNDS:-25} pids=() writer
    for writer in A B C; do
        (for ((i = 0; i < rounds; i++)); do
            "$HOTSYNC_SIM" register "$HOTSYNC" "$writer$(printf '%03d' "$i")" "/from/$writer/$i" >/dev/null ||
                echo "register $writer $i failed" >>"$WORK/errors"
        done) &
        pids+=($!)
    done
    (for ((i = 0; i <= rounds; i++)); do
        "$HOTSYNC_SIM" set "$HOTSYNC" close-checks $((i % 3)) || echo "set $i failed" >>"$WORK/errors"
    done) &
    pids+=($!)
    (cd "$INSTALLER" && for ((i = 0; i < rounds; i++)); do
        for argument in "$INSTALLER" /u; do
            HOTSYNC_SIM_DIR=$HOTSYNC timeout 60 "$TARNSET" "$argument" >/dev/null 2>>"$WORK/errors" ||
                echo "tarnset $argument round $i failed" >>"$WORK/errors"
        done
    done) &
    pids+=($!)
    await_writers_while_reading "${pids[@]}"
    local registered
    registered=$(grep -c '^\[conduit [ABC][0-9]*\]$' "$HOTSYNC/hotsync-state.txt" || true)
    expect_eq "$registered" $((3 * rounds)) "registrations of the three writers"
    expect_eq "$(sed -n 's/^manager.close_checks=//p' "$HOTSYNC/hotsync-state.txt")" $((rounds % 3)) "last setting"
    reading=$(registration_of Qzvk)
    expect_eq "$reading" "" "the tool's last run removed its registration"
    expect_eq "$(manager_state)" 1 "HotSync Manager running"
    expect_eq "$(ls "$HOTSYNC" | grep -c tmp)" 0 "no temporary file left"
}

run_case "$1"
