#!/bin/sh
# Builds Tarnvale.msi from tarnvale.wxs on Linux, with wixl and msibuild
# (Debian 12: apt-get install wixl msitools).
#   build-msi.sh VERSION FILES [OUTPUT [CONDUIT]]
# VERSION is the product version, three numbers (1.0.0). FILES is the folder
# with TarnvaleSync.dll, tarnset.exe and the installer's CondMgr.dll. OUTPUT
# is the package to write, by default Tarnvale.msi in the current folder.
# CONDUIT is the conduit.wxi that the build writes beside the exe from the
# conduit description, by default the one beside this script.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
version=${1:?usage: build-msi.sh VERSION FILES [OUTPUT [CONDUIT]]}
files=${2:?usage: build-msi.sh VERSION FILES [OUTPUT [CONDUIT]]}
output=${3:-Tarnvale.msi}
conduit=${4:-$here/conduit.wxi}

if ! printf '%s\n' "$version" | grep -Eqx '[0-9]+\.[0-9]+\.[0-9]+'; then
    echo "build-msi.sh: the version must be three numbers, like 1.0.0, not $version" >&2
    exit 1
fi
case $output in
/*) ;;
*) output=$PWD/$output ;;
esac
case $conduit in
/*) ;;
*) conduit=$PWD/$conduit ;;
esac

# wixl takes no absolute source paths: it finds the files from FILES as the
# current folder, tarnset.cmd beside tarnvale.wxs.
(cd "$files" && wixl --arch x86 -D Version="$version" -D Conduit="$conduit" -o "$output" "$here/tarnvale.wxs")
# wixl ends with 0 even when its preprocessor has left it no document (after
# a define it could not read): it then writes a package without a product.
if ! msiinfo export "$output" Property | grep -q '^ProductCode	'; then
    echo "build-msi.sh: wixl wrote no product into $output: see its messages above" >&2
    rm -f "$output"
    exit 1
fi
# The two runs of tarnset become exe actions with a working directory (type 34
# = 0x22), deferred (0x400), without impersonation (0x800): 3106. wixl cannot
# write that type itself (see tarnvale.wxs).
msibuild "$output" -q "UPDATE CustomAction SET Type = 3106 WHERE Action = 'RegisterConduit' OR Action = 'UnregisterConduit'"
actions=$(msiinfo export "$output" CustomAction | awk -F '\t' '$2 == 3106 && $3 == "TOOLFOLDER" { print $1 }' | sort | tr '\n' ' ')
if [ "$actions" != "RegisterConduit UnregisterConduit " ]; then
    echo "build-msi.sh: the custom actions of $output are not as expected (type 3106 in TOOLFOLDER: $actions)" >&2
    rm -f "$output"
    exit 1
fi
