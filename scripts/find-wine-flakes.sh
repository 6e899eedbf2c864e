#!/usr/bin/env bash
# Runs Wine tests of the 32-bit build over and over in one Wine session, to
# find one that fails now and then. A tool for hunting flakes, not a test.
#   scripts/find-wine-flakes.sh RUNS [TEST...]
# TEST is a Wine test as ctest names it (ctest --test-dir build/windows-x86
# -N -L wine), e.g. wine.usage, wine.nsis.second_install_replaces_the_first
# or windows.unit_tests; without one, the whole Wine suite is run RUNS times
# in a row. Needs a built windows-x86 preset (scripts/run-all-tests.sh or
# cmake --build --preset windows-x86). Prints every run, then the runs, the
# failures and how many runs showed a Wine process dying in the emulator.
# WINE_FLAKES_BUILD names another windows-x86 build folder (cmake -S . -B
# FOLDER --preset windows-x86): its sessions are its own, so the tests can
# run there while the suite runs in the preset's build, under its load.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:?usage: find-wine-flakes.sh RUNS [TEST...]}
shift
build=$(realpath "${WINE_FLAKES_BUILD:-build/windows-x86}")
[ -x "$build/tarnset.exe" ] || { echo "no windows-x86 build in $build" >&2; exit 2; }
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
    # The build's own list, without the session that this script starts itself.
    mapfile -t tests < <(ctest --test-dir "$build" -N -L wine -E '^wine\.session\.' |
        sed -n 's/^ *Test *#[0-9]*: //p')
fi

log=$(mktemp -d "${TMPDIR:-/tmp}/wine-flakes.XXXXXX")
# The tests find their sessions in the folder that the build names for
# them; run one at a time, without ctest's resources, they take the first.
sessions=$build/wine-sessions
export EMULATOR_RETRIES=$log/emulator-retries
WINE=wine tests/windows/wine_session.sh start "$sessions" 1
trap 'tests/windows/wine_session.sh stop "$sessions"' EXIT

# One test as ctest runs it, without the session fixture: it is running.
run_test() { # test output
    ctest --test-dir "$build" -R "^${1//./\\.}\$" -FA wine_session --no-tests=error -V >"$2" 2>&1
}

total=0 failures=0 traps=0
for ((round = 1; round <= runs; round++)); do
    for test in "${tests[@]}"; do
        output=$log/$test.$round.log
        result=pass
        run_test "$test" "$output" || { result=FAIL; failures=$((failures + 1)); }
        total=$((total + 1))
        if grep -qs "Got unexpected trap" "$output"; then
            traps=$((traps + 1))
            result+=" (emulator trap)"
        fi
        echo "run $round/$runs $test: $result"
        [ "$result" = pass ] && rm -f "$output"
    done
done
echo "runs: $total, failures: $failures, runs with an emulator trap: $traps (logs of the others in $log)"
[ "$failures" -eq 0 ]
