#!/usr/bin/env bash
# Builds tarnset and shows it at work on a simulated HotSync install in a
# temporary folder: registrations before, after installing, after removing,
# and from the journal the library calls that closed the HotSync Manager,
# changed the registration and started the manager again.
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

# The journal lines a run added: who answered and what, without the time and
# the temporary folder; only the manager's close and start and the changes.
shown_lines=0
journal_of_run() {
    echo "-- library calls that closed the manager, changed the registration, started it again:"
    tail -n +$((shown_lines + 1)) "$hotsync/hotsync-journal.log" |
        grep -E 'HsSetAppStatus|CmRemove|CmInstall|CmSet' |
        sed -E "s|^[0-9]+ $work/||; s|^|   |"
    shown_lines=$(wc -l <"$hotsync/hotsync-journal.log")
}

step "A simulated HotSync install, and an installer folder with CondMgr.dll and TarnvaleSync.dll"
"$build/sim/hotsync-sim" create "$hotsync"
"$build/sim/hotsync-sim" set "$hotsync" journal-on
mkdir -p "$installer"
cp "$build/sim/CondMgr.dll" "$installer/"
: >"$installer/TarnvaleSync.dll"
"$build/sim/hotsync-sim" show "$hotsync"

# The simulated libraries find their HotSync install through this variable.
export HOTSYNC_SIM_DIR=$hotsync
cd "$installer"

step "tarnset $installer"
status=0
"$build/tarnset" "$installer" || status=$?
echo "(exit status $status)"
journal_of_run
"$build/sim/hotsync-sim" show "$hotsync"

step "tarnset /u"
status=0
"$build/tarnset" /u || status=$?
echo "(exit status $status)"
journal_of_run
"$build/sim/hotsync-sim" show "$hotsync"
