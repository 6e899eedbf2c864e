#!/usr/bin/env bash
# What a run of tarnset costs, as a small table:
# - instructions (valgrind's callgrind) of a full native install run against
#   the simulated platform, with a HotSync Manager that reacts at once, beside
#   the floor: a program that makes the same library calls in the same order
#   and nothing else;
# - the peak memory (maximum resident set) of that run;
# - the stripped 32-bit tarnset.exe beside a stripped hello-world built by the
#   same toolchain with the same flags, and the DLLs tarnset.exe imports.
# Exits 1 if a figure misses its target. Needs the packages that
# scripts/install-dependencies.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

INSTRUCTION_TARGET=1.02
# The exe carries its version information and manifest (about 2 KB).
SIZE_TARGET=1.40

for preset in native windows-x86; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
done
native=$PWD/build/native
windows=$PWD/build/windows-x86

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
hotsync=$work/HotSync
installer=$work/installer
mkdir -p "$installer"
: >"$installer/TarnvaleSync.dll"
export HOTSYNC_SIM_DIR=$hotsync

# The same simulated install before every run; journal as asked.
fresh_install() { # journal-on|journal-off
    "$native/sim/hotsync-sim" create "$hotsync" --reset >/dev/null 2>&1 ||
        "$native/sim/hotsync-sim" create "$hotsync" >/dev/null
    cp "$hotsync/CondMgr.dll" "$installer/CondMgr.dll"
    for setting in "close-checks 0" "start-checks 0" "$1"; do
        # shellcheck disable=SC2086
        "$native/sim/hotsync-sim" set "$hotsync" $setting
    done
}

run_tool() { (cd "$installer" && "$@" "$native/tarnset" "$installer" >/dev/null); }
run_floor() {
    (cd "$installer" && "$@" "$native/bench/bench_floor" "$installer/CondMgr.dll" "$hotsync/CondMgr.dll" \
        "$hotsync/HsApi.dll" "$installer/TarnvaleSync.dll")
}

calls_of_run() { # runner...: the library calls the run made, without times and paths
    fresh_install journal-on
    "$@"
    sed -E 's/^[0-9]+ [^ ]+ //' "$hotsync/hotsync-journal.log"
}

instructions() { # runner...
    fresh_install journal-off
    "$@" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" -q
    sed -n 's/^summary: //p' "$work/callgrind.out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
within() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }' && echo met || echo MISSED; }

# The floor stands for the tool only if it makes exactly the same calls.
if [ "$(calls_of_run run_tool)" != "$(calls_of_run run_floor)" ]; then
    echo "bench: the floor no longer makes the tool's library calls; update bench/floor.cpp" >&2
    exit 1
fi

tool_instructions=$(instructions run_tool)
floor_instructions=$(instructions run_floor)
fresh_install journal-off
peak_kib=$(run_tool /usr/bin/time -f %M -o "$work/peak"; cat "$work/peak")

strip=i686-w64-mingw32-strip
"$strip" -o "$work/tarnset.exe" "$windows/tarnset.exe"
"$strip" -o "$work/hello.exe" "$windows/bench/bench_hello.exe"
tool_bytes=$(stat -c %s "$work/tarnset.exe")
hello_bytes=$(stat -c %s "$work/hello.exe")
imports=$(i686-w64-mingw32-objdump -p "$work/tarnset.exe" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')

instruction_ratio=$(ratio "$tool_instructions" "$floor_instructions")
size_ratio=$(ratio "$tool_bytes" "$hello_bytes")
instruction_verdict=$(within "$instruction_ratio" "$INSTRUCTION_TARGET")
size_verdict=$(within "$size_ratio" "$SIZE_TARGET")

row() { printf '%-34s %14s %14s %7s %9s %s\n' "$@"; }
row "" tarnset baseline ratio target ""
row "instructions, install run" "$tool_instructions" "$floor_instructions" "$instruction_ratio" \
    "<= $INSTRUCTION_TARGET" "$instruction_verdict (baseline: the floor)"
row "peak memory (KiB)" "$peak_kib" "" "" "" ""
row "stripped 32-bit exe (bytes)" "$tool_bytes" "$hello_bytes" "$size_ratio" "<= $SIZE_TARGET" \
    "$size_verdict (baseline: hello-world)"
printf '%-34s %s\n' "tarnset.exe imports" "$imports"

[ "$instruction_verdict" = met ] && [ "$size_verdict" = met ]
