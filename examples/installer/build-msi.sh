#!/bin/sh
# Builds a conduit's example package from package.wxs on Linux, with wixl and msibuild
# (Debian 12: apt-get install wixl msitools).
#   build-msi.sh VERSION FILES [OUTPUT [CONDUIT]]
# VERSION is the product version, three numbers (1.0.0). FILES is the folder
# with the conduit DLL, the tool (tarnset.exe for Tarnvale) and the
# installer's CondMgr.dll. OUTPUT is the package to write, by default
# <name>.msi in the current folder, after the conduit's ProductName.
# CONDUIT is the conduit.wxi that the build writes beside the exe from the
# conduit description, by default the one beside this script.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
version=${1:?usage: build-msi.sh VERSION FILES [OUTPUT [CONDUIT]]}
files=${2:?usage: build-msi.sh VERSION FILES [OUTPUT [CONDUIT]]}
conduit=${4:-$here/conduit.wxi}
output=${3:-}

if ! printf '%s\n' "$version" | grep -Eqx '[0-9]+\.[0-9]+\.[0-9]+'; then
    echo "build-msi.sh: the version must be three numbers, like 1.0.0, not $version" >&2
    exit 1
fi
if [ -z "$output" ]; then
    output=$(sed -n 's/.*<?define ProductName = "\(.*\)" ?>.*/\1/p' "$conduit").msi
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
# current folder, run-tool.cmd beside package.wxs. It looks for the include
# there first too, and an absolute path makes it print GLib warnings as it
# tries: CONDUIT goes as the way from that folder up to the root and down.
(cd -P "$files" && wixl --arch x86 -D Version="$version" -D Conduit="$(pwd | sed 's|/[^/]*|../|g')${conduit#/}" \
    -o "$output" "$here/package.wxs")
# wixl ends with 0 even when its preprocessor has left it no document (after
# a define it could not read): it then writes a package without a product.
if ! msiinfo export "$output" Property | grep -q '^ProductCode	'; then
    echo "build-msi.sh: wixl wrote no product into $output: see its messages above" >&2
    rm -f "$output"
    exit 1
fi
# The runs of the tool become exe actions with a working directory (type 34
# = 0x22), deferred (0x400), without impersonation (0x800): 3106; the forced
# removal's also ignores the exit status (0x40): 3170. wixl cannot write that
# type itself (see package.wxs).
msibuild "$output" -q "UPDATE CustomAction SET Type = 3106 WHERE Action = 'RegisterConduit' OR Action = 'UnregisterConduit'"
msibuild "$output" -q "UPDATE CustomAction SET Type = 3170 WHERE Action = 'UnregisterConduitForced'"
# The undo actions: the same, run only in a rollback (0x100), their status
# ignored: 3426.
msibuild "$output" -q "UPDATE CustomAction SET Type = 3426 WHERE Action = 'UndoUnregistration' OR Action = 'UndoUpgradeRegistration'"
# The action that drops InstallDir's last backslash becomes inline JScript
# (type 37), its text in Target, immediate, its status checked.
msibuild "$output" -q "UPDATE CustomAction SET Type = 37, Source = '' WHERE Action = 'SetInstallDirValue'"
# The upgrade of an earlier version also takes a build of the same version
# (its highest version inclusive, 0x200, beside migrating features, 0x1).
# Attributes is part of the row's key: the row is written anew.
upgrade_code=$(msiinfo export "$output" Upgrade | tr -d '\r' | awk -F '\t' '$7 == "WIX_UPGRADE_DETECTED" { print $1 }')
msibuild "$output" -q "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'"
msibuild "$output" -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"
actions=$(msiinfo export "$output" CustomAction |
    awk -F '\t' '$3 == "TOOLFOLDER" { print $1 "=" $2 }' | sort | tr '\n' ' ')
expected="RegisterConduit=3106 UndoUnregistration=3426 UndoUpgradeRegistration=3426"
expected="$expected UnregisterConduit=3106 UnregisterConduitForced=3170 "
script=$(msiinfo export "$output" CustomAction | awk -F '\t' '$1 == "SetInstallDirValue" { print $2 "," $3 }')
if [ "$actions" != "$expected" ] || [ "$script" != "37," ]; then
    echo "build-msi.sh: the custom actions of $output are not as expected (in TOOLFOLDER: $actions; SetInstallDirValue: $script)" >&2
    rm -f "$output"
    exit 1
fi
