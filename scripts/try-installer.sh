#!/usr/bin/env bash
# Tries an installer against the simulated HotSync platform under 32-bit
# Wine, on a Linux machine: for conduit authors and installer authors who
# want to see what their setup does before a real Windows does.
#   scripts/try-installer.sh PROGRAM [ARGUMENTS...]
# PROGRAM is a setup (a Linux path to an .exe), a Windows Installer package
# (a Linux path to an .msi: it is installed with msiexec /i, or removed with
# msiexec /x when the first argument is /x), or a Windows
# command in the prefix (msiexec /x ..., or an uninstaller such as
# 'C:\Program Files\Tarnvale\Uninstall Tarnvale.exe'). ARGUMENTS follow it
# on one command line, as typed at a Windows prompt (/S /D=C:\My Folder,
# /qn INSTALLFOLDER="D:\Conduits\Tarnvale", /l*v C:\msiexec.log ...).
# It keeps one Wine prefix with a simulated HotSync install between runs
# (TARNSET_TRY_PREFIX, by default build/try-installer/prefix), so that an
# install can be followed by an upgrade or an uninstall; it prints the run's
# exit status, then the simulated HotSync Manager and its registrations.
# The simulated install is made with a new prefix only: remove C:\HotSync
# from the prefix to try what a setup does once the HotSync installation is
# gone. TARNSET_TRY_FRESH=1 starts from a new prefix. Needs a windows-x86 build
# (cmake --preset windows-x86 && cmake --build --preset windows-x86, or
# another named by TARNSET_TRY_BUILD), whose simulated libraries it uses, and the packages scripts/install-dependencies.sh
# installs. Shows windows on $DISPLAY, or on an Xvfb display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2; }
build=${TARNSET_TRY_BUILD:-$root/build/windows-x86}
sim=$build/sim/hotsync-sim.exe
[ -f "$sim" ] || { echo "try-installer.sh: no windows-x86 build in $build" >&2; exit 2; }

[ "${TARNSET_TRY_FRESH:-0}" != 1 ] || rm -rf "${TARNSET_TRY_PREFIX:-$root/build/try-installer/prefix}"
source "$root/scripts/wine_prefix_lib.sh"
use_display

# The simulated HotSync install lives in the prefix, at C:\HotSync; its
# libraries find it through HOTSYNC_SIM_DIR. Made with the prefix only, so
# that one removed stays removed.
new_prefix=no
use_wine_prefix "${TARNSET_TRY_PREFIX:-$root/build/try-installer/prefix}" || new_prefix=yes
hotsync=$WINEPREFIX/drive_c/HotSync
[ "$new_prefix" = no ] || wine "$sim" create 'C:\HotSync' | tr -d '\r'
export HOTSYNC_SIM_DIR='C:\HotSync'

# The command line goes to cmd in a batch file, as it would be typed at a
# Windows prompt (NSIS reads /D= to the end of the line, spaces included);
# "%" is doubled so that cmd leaves it as typed. The batch file also writes
# the whole exit status down (Wine's own keeps only its low 8 bits).
program=$1
shift
if [ -f "$program" ]; then
    windows_program="\"Z:$(realpath "$program" | tr / '\\')\""
    case "$program" in
    *.msi | *.MSI)
        if [ "${1:-}" = /x ]; then
            shift
            program="msiexec /x $windows_program"
        else
            program="msiexec /i $windows_program"
        fi ;;
    *) program=$windows_program ;;
    esac
else
    # Quoted whatever it holds: cmd reads & ^ ( ) and spaces in a bare path.
    program="\"$program\""
fi
line="$program $*"
batch=$WINEPREFIX/drive_c/try-installer.cmd
printf '%s\r\n' "@${line//%/%%}" '@>C:\try-installer.status echo %errorlevel%' >"$batch"
rm -f "$WINEPREFIX/drive_c/try-installer.status"
echo "Running: $line"
wine cmd /c 'C:\try-installer.cmd' || true
wineserver -w
echo "exit status: $(tr -d '\r\n ' <"$WINEPREFIX/drive_c/try-installer.status" 2>/dev/null || echo none)"
if [ -d "$hotsync" ]; then
    wine "$sim" show 'C:\HotSync' | tr -d '\r'
else
    echo "No HotSync installation: C:\HotSync is not in the prefix."
fi
