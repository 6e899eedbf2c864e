# Helpers for end-to-end cases: a fresh simulated HotSync install and an
# installer folder per case, a run of the real tool, and checks that say
# what differed. Expects HOTSYNC_SIM (the hotsync-sim program) to be set,
# and CONDUIT_VALUES, the values of the conduit the tool was built for as
# its configure step wrote them (conduit-values.sh: CONDUIT_NAME,
# CONDUIT_DLL, ...), for a case that runs the tool.
# The case scripts stop at their first failed step (set -euo pipefail); a
# status that a case checks is captured where it is made.

if [ -n "${CONDUIT_VALUES:-}" ]; then
    # shellcheck disable=SC1090
    source "$CONDUIT_VALUES"
fi

shopt -s inherit_errexit

# A step that fails inside "$(...)" given as an argument ends only that
# substitution, and the check it feeds would read its empty answer as
# "nothing there". So a failure also leaves its reason in the case's folder,
# which every check, and the end of the case, reads first.
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    [ -z "${WORK:-}" ] || [ ! -d "$WORK" ] || printf '%s\n' "$*" >>"$WORK/failures"
    exit 1
}

expect_no_earlier_failure() {
    [ -n "${WORK:-}" ] && [ -s "$WORK/failures" ] || return 0
    printf 'FAIL: a step failed inside a substitution, so what it fed was not read: %s\n' \
        "$(head -n 3 "$WORK/failures")" >&2
    exit 1
}

expect_eq() { # actual expected what
    expect_no_earlier_failure
    [ "$1" == "$2" ] || fail "$3: expected $(printf '%q' "$2"), got $(printf '%q' "$1")"
}

expect_contains() { # text part what
    expect_no_earlier_failure
    [[ "$1" == *"$2"* ]] || fail "$3: $(printf '%q' "$2") not in $(printf '%q' "$1")"
}

expect_not_contains() { # text part what
    expect_no_earlier_failure
    [[ "$1" != *"$2"* ]] || fail "$3: $(printf '%q' "$2") unexpectedly in $(printf '%q' "$1")"
}

# The footer of a case script: the case, then what failed unseen in it.
run_case() { # case
    "case_$1"
    expect_no_earlier_failure
    echo "PASS: $1"
}

# Reads a whole file into the variable named, trailing newlines included.
read_exactly() { # variable file
    IFS= read -r -d '' "$1" <"$2" || true
}

# A simulated HotSync install in $HOTSYNC and an installer folder in
# $INSTALLER holding the installer's CondMgr.dll and the conduit DLL.
new_scene() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-e2e.XXXXXX")
    trap end_scene EXIT
    HOTSYNC=$WORK/HotSync
    INSTALLER=$WORK/installer
    sim create "$HOTSYNC" >/dev/null
    sim set "$HOTSYNC" journal-on
    mkdir -p "$INSTALLER"
    cp "$HOTSYNC/CondMgr.dll" "$INSTALLER/CondMgr.dll"
    : >"$INSTALLER/${CONDUIT_DLL:?no conduit values: set CONDUIT_VALUES to the conduit-values.sh of a build}"
}

# Stops what the case left running (a failed case may leave a program waiting
# on a box) and removes its folder. SCENE_CLEANUP, if set, runs first.
end_scene() {
    [ -z "${SCENE_CLEANUP:-}" ] || "$SCENE_CLEANUP"
    local leftover
    leftover=$(jobs -p)
    [ -z "$leftover" ] || kill $leftover 2>/dev/null || true
    rm -rf "$WORK"
}

sim() {
    "$HOTSYNC_SIM" "$@" || fail "hotsync-sim $*"
}

# The simulated install's state file; a missing one fails the case, never
# reads as "nothing registered".
state_file() {
    [ -f "$HOTSYNC/hotsync-state.txt" ] || fail "no simulated HotSync state in $HOTSYNC"
    echo "$HOTSYNC/hotsync-state.txt"
}

# The stored registration of a creator, one "key=value" line each, as the
# simulated Conduit Manager keeps it; empty when there is none.
registration_of() {
    local state
    state=$(state_file)
    sed -n "/^\[conduit $1\]\$/,/^\$/{/^\[/d;/^\$/d;p}" "$state"
}

manager_state() {
    local state
    state=$(state_file)
    sed -n 's/^manager.running=//p' "$state"
}

# The journal of library calls, read into JOURNAL. A scene's journal is on,
# and a journal switched on exists, so a missing one is a failure: nothing
# was recorded, which does not show that nothing was called.
read_journal() {
    [ -e "$HOTSYNC/hotsync-journal.log" ] || fail "no journal of library calls in $HOTSYNC"
    read_exactly JOURNAL "$HOTSYNC/hotsync-journal.log"
}

# The journal on standard output; for a check, prefer the expect_journal_*
# helpers: a failure inside "$(journal)" ends only that substitution.
journal() {
    read_journal
    printf '%s' "$JOURNAL"
}

expect_journal_contains() { # part what
    read_journal
    expect_contains "$JOURNAL" "$1" "$2"
}

expect_journal_lacks() { # part what
    read_journal
    expect_not_contains "$JOURNAL" "$1" "$2"
}

expect_no_library_call() {
    read_journal
    expect_eq "$JOURNAL" "" "no library was called"
}

# The registration tarnset stores, as registration_of shows it, for the
# conduit DLL's path as it was typed: the description's values.
expected_registration() { # name
    printf '%s\n' type=1 "directory=$CONDUIT_DIRECTORY" "file=$CONDUIT_FILE" "info=$CONDUIT_INFO" integrate=0 \
        "module=$CONDUIT_MODULE" "name=$1" "priority=$CONDUIT_PRIORITY" "remote=$CONDUIT_REMOTE"
}

# Reads the state with hotsync-sim over and over until the writer processes
# given have ended; then fails if a writer or a read reported a failure in
# $WORK/errors.
await_writers_while_reading() { # writer pids...
    (while [ ! -e "$WORK/stop" ]; do
        "$HOTSYNC_SIM" show "$HOTSYNC" >/dev/null 2>>"$WORK/errors" || echo "reader saw a broken state" >>"$WORK/errors"
    done) &
    local reader=$! writer
    for writer in "$@"; do
        wait "$writer" || echo "a writer ended with status $?" >>"$WORK/errors"
    done
    touch "$WORK/stop"
    wait "$reader"
    # Written only when something failed.
    reading=""
    [ ! -e "$WORK/errors" ] || reading=$(cat "$WORK/errors")
    expect_eq "$reading" "" "failures during the run"
}
