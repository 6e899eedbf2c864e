#!/bin/sh
# Builds a conduit's example package from package.wxs on Linux, with wixl and finish-msi.sh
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
# conduit-tool.wxs, the second source, finds the same file by its name, in
# CONDUIT's folder.
(cd -P "$files" && wixl --arch x86 -D Version="$version" -D Conduit="$(pwd | sed 's|/[^/]*|../|g')${conduit#/}" \
    -I "$(dirname "$conduit")" -o "$output" "$here/package.wxs" "$here/conduit-tool.wxs")
# What wixl cannot write: the tool's actions' types, the JScript action, the
# inclusive upgrade.
sh "$here/finish-msi.sh" "$output"
