#!/usr/bin/env bash
# Builds Gajim's NSIS script (win/misc/gajim.nsi of gajim 1.7.3, fetched by
# fetch_foreign_installers.sh), nobody here wrote it, with the three lines
# that take hotsync-conduit.nsh in where a document puts them, for one
# conduit: two versions, Gajim-1.7.3.exe and Gajim-1.7.4.exe, in OUT.
#   nsis_gajim_build.sh DOCUMENT CONDUIT_BUILD SOURCE_DIR FOREIGN OUT [SAME_AS]
# DOCUMENT: docs/installer-authors.md or a rendered guide; its snippets are
# the fenced blocks after `<!-- snippet nsis-include -->`, `nsis-install`
# and `nsis-uninstall`, taken as written. SAME_AS: a document that must give
# the same lines (the package's guide of the build's conduit).
# CONDUIT_BUILD: the build whose conduit.nsh and three files are installed.
# What the script installs or shows gets a stand-in: the application's
# files, its pictures and its licence.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
document=$1
conduit_build=$2
source_dir=$3
foreign=$4
out=$5
same_as=${6:-}
VERSIONS=(1.7.3 1.7.4)

names=(nsis-include nsis-install nsis-uninstall)
snippets=()
for name in "${names[@]}"; do
    snippet=$(given_snippet "$document" "$name" "$same_as")
    snippets+=("$snippet")
done
[ -s "$foreign/nsis/gajim.nsi" ] || fail "no $foreign/nsis/gajim.nsi: run fetch_foreign_installers.sh"

rm -rf "$out"
# The layout Gajim's build gives the script: it is compiled in
# win/_build_root beside the application's files (ARCH, mingw32 for a
# 32-bit build), its pictures in win/misc and the licence two folders up.
root=$out/gajim/win/_build_root
mkdir -p "$root/mingw32/bin" "$out/gajim/win/misc" "$root/files"
graphics=/usr/share/nsis/Contrib/Graphics
cp "$graphics/Header/nsis3-metro.bmp" "$out/gajim/win/misc/nsis_header.bmp"
cp "$graphics/Wizard/nsis3-metro.bmp" "$out/gajim/win/misc/nsis_wizard.bmp"
echo "Stands in for Gajim's licence." >"$out/gajim/COPYING"
echo "Stands in for Gajim." >"$root/mingw32/bin/Gajim.exe"

nsis_with_snippets "$foreign/nsis/gajim.nsi" "${snippets[@]}" >"$root/gajim.nsi" ||
    fail "gajim.nsi: no place for a snippet"
cp "$source_dir/examples/installer/hotsync-conduit.nsh" "$conduit_build/conduit.nsh" "$root/"
cp "$conduit_build/installers/files/"* "$root/files/"
rm -f "$root/files/files.stamp"

# The script's OutFile is Gajim.exe; each version is named apart, as a
# release names its setups (a setup named gajim.exe would also be ended by
# its own uninstaller's TaskKill /IM gajim.exe, the script's comment says).
for version in "${VERSIONS[@]}"; do
    (cd "$root" && makensis -V2 -WX -DARCH=mingw32 "-DVERSION=$version" gajim.nsi) >"$out/makensis-$version.log" 2>&1 ||
        fail "makensis -WX gajim.nsi $version with the snippets of $document: $(cat "$out/makensis-$version.log")"
    [ -f "$root/Gajim.exe" ] || fail "gajim.nsi built no Gajim.exe: $(ls "$root")"
    mv "$root/Gajim.exe" "$out/Gajim-$version.exe"
done
echo "PASS: Gajim's installer with the NSIS lines of $document"
