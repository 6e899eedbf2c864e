#!/usr/bin/env bash
# hotsync-sim.exe under Wine, for the Windows cases. Linux paths among the
# arguments are given in their Windows form (Z: is the Linux root).
set -uo pipefail
arguments=()
for argument in "$@"; do
    if [[ "$argument" == /* ]]; then
        argument="Z:${argument//\//\\}"
    fi
    arguments+=("$argument")
done
# Its messages go to standard error as they are, and an emulator's death
# among them to the case's note (wine_lib.sh), wherever the output goes.
messages=$(mktemp)
"$WINE" "$WINDOWS_BUILD/sim/hotsync-sim.exe" "${arguments[@]}" 2>"$messages" | tr -d '\r'
status=${PIPESTATUS[0]}
cat "$messages" >&2
if [ -n "${CRASH_NOTE:-}" ] && grep -qsF -- "${EMULATOR_CRASH:?}" "$messages"; then
    echo crashed >"$CRASH_NOTE"
fi
rm -f "$messages"
exit "$status"
