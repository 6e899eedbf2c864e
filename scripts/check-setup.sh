#!/usr/bin/env bash
# Runs the kit (setup-check.exe) under 32-bit Wine against the setup a
# description names, on a Linux machine: every case of the table, or those
# --case names; see docs/installer-authors.md for the description.
#   scripts/check-setup.sh DESCRIPTION [--case NAME]... [--list]
# Its Wine prefix (TARNSET_CHECK_PREFIX, by default build/check-setup/prefix)
# and its Xvfb display are its own; the kit makes the simulated HotSync
# install itself, in C:\setup-check. Needs a windows-x86 build (or the
# one TARNSET_CHECK_BUILD names) and what scripts/install-dependencies.sh installs.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2; }
kit=${TARNSET_CHECK_BUILD:-$root/build/windows-x86}/sim/setup-check.exe
[ -f "$kit" ] || { echo "check-setup.sh: no setup-check.exe in ${kit%/sim/*}" >&2; exit 2; }
source "$root/scripts/wine_prefix_lib.sh"
use_display
use_wine_prefix "${TARNSET_CHECK_PREFIX:-$root/build/check-setup/prefix}" || true
# The description by its Windows path (Z: is the Linux root), whatever else follows.
arguments=("$@")
[ ! -f "$1" ] || arguments[0]="Z:$(realpath "$1" | tr / '\\')"
status=0
wine "$kit" "${arguments[@]}" --work 'C:\setup-check' || status=$?
wineserver -w
exit "$status"
