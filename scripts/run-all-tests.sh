#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every suite: native unit and
# end-to-end tests, the same under the sanitizers, and the 32-bit Windows
# build with its tests under Wine.
#   TARNSET_SKIP_WINDOWS=1 scripts/run-all-tests.sh   skips the Windows suites on purpose
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${TARNSET_SKIP_WINDOWS:-0}" = 1 ]; then
    scripts/install-dependencies.sh native
    presets=(native sanitize fuzz)
else
    scripts/install-dependencies.sh
    presets=(native sanitize fuzz windows-x86)
fi

cores=$(nproc)
for preset in "${presets[@]}"; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel "$cores"
done

# A bounded fuzz run of the whole tool against hostile answers. It keeps one
# core busy for its 60 s, so it runs beside the suites, which mostly wait
# (the tool's polls); its output follows theirs, at the end.
fuzz_log=$(mktemp)
sanitize_log=$(mktemp)
native_log=$(mktemp)
scripts/run-fuzzer.sh 60 >"$fuzz_log" 2>&1 &
fuzz_pid=$!
trap 'kill "$fuzz_pid" 2>/dev/null || true; rm -f "$fuzz_log" "$sanitize_log" "$native_log"' EXIT
finish_fuzzing() {
    local status=0
    wait "$fuzz_pid" || status=$?
    cat "$fuzz_log"
    return "$status"
}

# The suites run at once, each with its output kept apart and shown after
# the Windows suites' own, which is shown as it comes: most of a case is
# waiting (the tool's polls, the process starts of Wine), and the native
# suites wait too, so that each fills the others' waits.
ctest --preset native >"$native_log" 2>&1 &
native_pid=$!
ctest --preset sanitize >"$sanitize_log" 2>&1 &
sanitize_pid=$!
# The native suites' outputs, then their verdict.
finish_native() {
    local native_status=0 sanitize_status=0
    wait "$native_pid" || native_status=$?
    wait "$sanitize_pid" || sanitize_status=$?
    cat "$native_log" "$sanitize_log"
    [ "$native_status" -eq 0 ] && [ "$sanitize_status" -eq 0 ]
}

if [ "${TARNSET_SKIP_WINDOWS:-0}" = 1 ]; then
    native_status=0
    finish_native || native_status=1
    finish_fuzzing
    echo "SKIPPED on request (TARNSET_SKIP_WINDOWS=1): the Windows build and its tests under Wine."
    exit "$native_status"
fi

# The product is the 32-bit exe: its Wine suite runs, or the run has already
# failed in the set-up, which says why 32-bit Wine cannot start. The static
# checks run in the same ctest run, beside the Wine sessions' start and the
# cases whose fixtures are ready. A case whose Wine process died in the
# emulator is run once more, never quietly: the count of such retries ends
# the output, whatever the suite's result.
retries=build/windows-x86/emulator-retries.log
rm -f "$retries"
# Every Wine session runs a case at a time; more places run the tests that
# need none (the sessions' start, the builds and static checks).
sessions=$(sed -n 's/^TARNSET_WINE_SESSIONS:STRING=//p' build/windows-x86/CMakeCache.txt)
windows_status=0
ctest --preset windows-x86 -L 'static|wine' --parallel "$((sessions + 4))" || windows_status=$?
[ "$windows_status" -ne 0 ] || echo "windows-x86: the static checks passed and the Wine tests ran on the 32-bit build."
echo "Wine cases in which a Wine process died in the emulator (a failed one was run once more): $(cat "$retries" 2>/dev/null | wc -l)" \
    "$(paste -sd' ' "$retries" 2>/dev/null)"
native_status=0
finish_native || native_status=1
fuzz_status=0
finish_fuzzing || fuzz_status=$?
[ "$native_status" -eq 0 ] && [ "$windows_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
