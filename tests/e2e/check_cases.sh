#!/usr/bin/env bash
# The cases' own checks: a reader that cannot read (its file gone, its
# program failed), or any step that fails inside "$(...)", fails the check
# it feeds and the case; it never reads as "nothing there".
# Usage: check_cases.sh CASE. Needs HOTSYNC_SIM and CONDUIT_VALUES.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
TESTS=$(cd "$(dirname "$0")/.." && pwd)

# Runs `body` as a case script would, after sourcing `lib`; sets STATUS and ERR.
run_as_case() { # lib body
    STATUS=0
    ERR=$(bash -c 'set -euo pipefail; source "$1"; eval "$2"' _ "$1" "$2" 2>&1 >/dev/null) || STATUS=$?
}

# Each row: the outcome (pass, or the words the failure must give), then
# the body; each body's check reads an empty answer where it expects one,
# taken by assignment first, as the cases take theirs.
case_a_reader_that_cannot_read_fails_its_check() {
    local row outcome body rows
    rows=(
        'pass|new_scene; reading=$(registration_of Qzvk); expect_eq "$reading" "" "nothing registered"'
        'no simulated HotSync state|new_scene; rm "$HOTSYNC/hotsync-state.txt"; reading=$(registration_of Qzvk); expect_eq "$reading" "" "nothing registered"'
        'no simulated HotSync state|new_scene; rm -r "$HOTSYNC"; reading=$(manager_state); expect_eq "$reading" "" "manager state"'
        'the reader broke|new_scene; reader() { fail "the reader broke"; }; reading=$(reader); expect_eq "$reading" "" "empty"'
        'the reader broke|new_scene; reader() { fail "the reader broke"; }; reading=$(reader); expect_not_contains "$reading" x "no x"'
        'quietly|new_scene; case_quiet() { : "$(fail quietly)"; }; run_case quiet'
    )
    for row in "${rows[@]}"; do
        outcome=${row%%|*}
        body=${row#*|}
        run_as_case "$TESTS/e2e/lib.sh" "$body"
        expect_outcome "$outcome" "$body"
    done
}

# reg.exe under Wine, through wine_lib.sh's reader, with a stand-in for
# Wine that answers as reg does: a key that is not there reads as nothing,
# any other failure of reg fails the check.
case_a_failing_reg_fails_its_check() {
    new_scene
    mkdir "$WORK/sessions" "$WORK/build"
    printf '%s\n' '#!/bin/sh' 'shift; echo "$REG_ANSWER"; exit 1' >"$WORK/wine"
    chmod +x "$WORK/wine"
    echo "WINE=$WORK/wine" >"$WORK/sessions/session-1.env"
    local row outcome answer body
    # The scene's state through the native hotsync-sim: only reg is Wine's.
    body='HOTSYNC_SIM=$NATIVE_SIM; new_scene; reading=$(registry query "HKLM\\Software\\Qzvk"); expect_eq "$reading" "" "no key"'
    for row in 'pass|reg: Unable to find the specified registry key' \
        'failed with status 1: reg: Access is denied|reg: Access is denied'; do
        outcome=${row%%|*}
        answer=${row#*|}
        NATIVE_SIM=$HOTSYNC_SIM REG_ANSWER=$answer WINE_SESSIONS_DIR=$WORK/sessions WINDOWS_BUILD=$WORK/build \
            run_as_case "$TESTS/windows/wine_lib.sh" "$body"
        expect_outcome "$outcome" "reg answering '$answer'"
    done
}

expect_outcome() { # outcome what
    if [ "$1" = pass ]; then
        expect_eq "$STATUS" 0 "$2: status (stderr: $ERR)"
        return
    fi
    [ "$STATUS" -ne 0 ] || fail "$2: passed, though its reader failed"
    expect_contains "$ERR" "$1" "$2: the reason given"
    expect_not_contains "$ERR" "PASS" "$2: no pass reported"
}

run_case "$1"
