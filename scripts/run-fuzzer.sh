#!/usr/bin/env bash
# Builds the fuzz target (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes the tool's whole run for a while.
#   run-fuzzer.sh [SECONDS]     default 60
# Starts from the seed corpus in tests/fuzz/corpus without changing it; an
# input that breaks a property or crashes is kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-dependencies.sh native >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings
mkdir -p "$findings"
# The target's own standard error (silent runs) is closed; libFuzzer's stays.
build/fuzz/tests/fuzz/run_tarnset_fuzzer -max_total_time="$seconds" -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" tests/fuzz/corpus 2>"$work/log" || {
    grep -v '^#' "$work/log" | tail -60
    echo "FAIL: the fuzzer found an input that breaks the tool; it is kept in $findings" >&2
    exit 1
}
grep -E '^(Done|stat::number_of_executed_units)' "$work/log"
echo "PASS: fuzzed the whole run for $seconds s without a crash or a broken property"
