#!/usr/bin/env bash
# Builds tarnset and shows it at work on a simulated HotSync install in a
# temporary folder: registrations before, after installing, after removing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh native >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null

build=$PWD/build/native
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
hotsync=$work/HotSync
installer=$work/installer

step() { printf '\n== %s\n' "$*"; }

step "A simulated HotSync install, and an installer folder with CondMgr.dll and TarnvaleSync.dll"
"$build/sim/hotsync-sim" create "$hotsync"
mkdir -p "$installer"
cp "$build/sim/CondMgr.dll" "$installer/"
: >"$installer/TarnvaleSync.dll"
"$build/sim/hotsync-sim" show "$hotsync"

# The simulated libraries find their HotSync install through this variable.
export HOTSYNC_SIM_DIR=$hotsync
cd "$installer"

step "tarnset $installer"
"$build/tarnset" "$installer" && echo "(exit status $?)"
"$build/sim/hotsync-sim" show "$hotsync"

step "tarnset /u"
"$build/tarnset" /u && echo "(exit status $?)"
"$build/sim/hotsync-sim" show "$hotsync"
