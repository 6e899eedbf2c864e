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
"$WINE" "$WINDOWS_BUILD/sim/hotsync-sim.exe" "${arguments[@]}" | tr -d '\r'
exit "${PIPESTATUS[0]}"
