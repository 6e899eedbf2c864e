#!/usr/bin/env bash
# Runs Wine cases of the 32-bit build over and over in one Wine session, to
# find a case that fails now and then. A tool for hunting flakes, not a test.
#   scripts/find-wine-flakes.sh RUNS [CASE...]
# CASE is a case of tests/windows/wine_cases.sh, or unit_tests for the unit
# tests as a Windows program; without one, the whole Wine suite is run RUNS
# times in a row. Needs a built windows-x86 preset (scripts/run-all-tests.sh
# or cmake --build --preset windows-x86). Prints every run, then the runs,
# the failures and how many runs showed a Wine process dying in the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:?usage: find-wine-flakes.sh RUNS [CASE...]}
shift
build=$PWD/build/windows-x86
[ -x "$build/tarnset.exe" ] || { echo "no windows-x86 build in $build" >&2; exit 2; }
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    cases=(unit_tests $(sed -n 's/^case_\([a-z0-9_]*\)() {$/\1/p' tests/windows/wine_cases.sh))
fi

log=$(mktemp -d "${TMPDIR:-/tmp}/wine-flakes.XXXXXX")
export WINE_SESSION_FILE=$log/session.env WINDOWS_BUILD=$build ARTEFACT_DIR=$log/artefacts
export EMULATOR_RETRIES=$log/emulator-retries
WINE=wine tests/windows/wine_session.sh start "$WINE_SESSION_FILE"
trap 'tests/windows/wine_session.sh stop "$WINE_SESSION_FILE"' EXIT

run_case() { # case output
    if [ "$1" = unit_tests ]; then
        tests/windows/wine_run.sh "$build/tests/windows/unit_tests.exe" >"$2" 2>&1
    else
        timeout 600 bash tests/windows/wine_cases.sh "$1" >"$2" 2>&1
    fi
}

total=0 failures=0 traps=0
for ((round = 1; round <= runs; round++)); do
    for case in "${cases[@]}"; do
        output=$log/$case.$round.log
        result=pass
        run_case "$case" "$output" || { result=FAIL; failures=$((failures + 1)); }
        total=$((total + 1))
        if grep -qs "Got unexpected trap" "$output"; then
            traps=$((traps + 1))
            result+=" (emulator trap)"
        fi
        echo "run $round/$runs $case: $result"
        [ "$result" = pass ] && rm -f "$output"
    done
done
echo "runs: $total, failures: $failures, runs with an emulator trap: $traps (logs of the others in $log)"
[ "$failures" -eq 0 ]
