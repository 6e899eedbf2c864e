#!/usr/bin/env bash
# Builds Tux Paint's Inno Setup script (win32/tuxpaint.iss of tuxpaint
# 0.9.28, fetched by fetch_foreign_installers.sh), nobody here wrote it,
# with the lines that take the conduit's include into an existing script
# appended as a document shows them, for one conduit: its 32-bit target
# (BuildTarget i686) in two versions, tuxpaint-0.9.27-...-installer.exe and
# tuxpaint-0.9.28-...-installer.exe, in OUT.
#   inno_tuxpaint_build.sh DOCUMENT CONDUIT_BUILD WINDOWS_BUILD SOURCE_DIR FOREIGN OUT CXX RC [SAME_AS]
# DOCUMENT: docs/installer-authors.md or a rendered guide; SAME_AS: a
# document that must give the same lines. CONDUIT_BUILD: the build whose
# tool and conduit.iss are installed; WINDOWS_BUILD: the build with the
# compiler's Wine prefix and the simulated CondMgr.dll; CXX, RC: its MinGW
# compilers, for the stand-in tuxpaint.exe, whose version resource gives
# the script its version. What else the script installs gets a stand-in.
# The script's default target, x86_64, is in 64-bit install mode, which
# the include takes; Wine's 32-bit prefix runs the script's i686 target.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
source "$(dirname "$0")/inno_foreign_build_lib.sh"
document=$1 conduit_build=$2 windows=$3 source_dir=$4 foreign=$5 out=$6 cxx=$7 rc=$8 same_as=${9:-}
original=$foreign/inno/tuxpaint.iss
# The earlier one below 0.9.28: the script's upgrade from it runs the
# earlier uninstaller first (ForceUninstallOldInstallation).
VERSIONS=(0.9.27 0.9.28)
snippet=$(inno_snippet "$document" "$same_as")
inno_compiler "$windows"

rm -rf "$out"
# The layout the script expects: bdist\ (BdistDir) and libdocs\ (its
# ..\libdocs) in the script's folder, win32\.
win32=$out/tuxpaint/win32
bdist=$win32/bdist
mkdir -p "$bdist" "$win32/libdocs"
# Every folder its [Files] takes whole, with a file in it, and the files it
# names; none by a name Windows has for one of its own libraries.
for folder in data/images docs/en/html etc lib im plugins locale; do
    mkdir -p "$bdist/$folder"
    echo "stands in for Tux Paint's $folder" >"$bdist/$folder/stand-in.txt"
done
echo "Stands in for Tux Paint's licence." >"$bdist/docs/COPYING.txt"
echo "Stands in for Tux Paint's README." >"$bdist/docs/en/html/README.html"
echo "Stands in for libtuxpaint.dll." >"$bdist/libtuxpaint.dll"
echo "Stands in for tuxpaint-config.exe." >"$bdist/tuxpaint-config.exe"
echo "Stands in for tuxpaint.conf." >"$bdist/tuxpaint.conf"
echo "Stands in for the libraries' documents." >"$win32/libdocs/stand-in.txt"
cp "$INNO_BIN/SetupClassicIcon.ico" "$bdist/data/images/tuxpaint-installer.ico"

conduit_files "$conduit_build" "$windows" "$source_dir" "$win32/conduit" "$win32"

# The script as fetched, with the document's lines at its end. Its
# translations that Inno Setup 6.4.1 does not ship (Tux Paint's build
# adds them to the compiler's folder) are the one thing our ISCC cannot
# build: those lines go, the rest stays as written.
script=$win32/tuxpaint-conduit.iss
while IFS= read -r line; do
    if [[ "$line" =~ MessagesFile:\ \"compiler:(Languages\\[^\"]*)\" ]] &&
        [ ! -f "$INNO_BIN/${BASH_REMATCH[1]//\\//}" ]; then
        continue
    fi
    printf '%s\n' "$line"
done <"$original" | tr -d '\r' >"$script"
languages=$(grep -c '^Name: .*MessagesFile:' "$script")
[ "$languages" -ge 20 ] || fail "only $languages of Tux Paint's translations are in Inno Setup 6.4.1"
grep -q '^Name: "eng"; MessagesFile: "compiler:Default.isl"$' "$script" || fail "Tux Paint's English is gone"
printf '\n%s\n' "$snippet" >>"$script"

for version in "${VERSIONS[@]}"; do
    stand_in_program "$bdist/tuxpaint.exe" "Tux Paint" "$version" "$cxx" "$rc"
    iscc_in_folder "$script" "$out/iscc-$version.log" /DBuildTarget=i686 ||
        fail "ISCC could not build Tux Paint $version: $(cat "$out/iscc-$version.log")"
    setup=tuxpaint-$version-windows-sdl2.0-i686-installer.exe
    [ -f "$win32/$setup" ] || fail "ISCC made no $setup: $(cat "$out/iscc-$version.log")"
    mv "$win32/$setup" "$out/"
done

# The script's default target, x86_64, in 64-bit install mode.
expect_64_bit_mode_builds "$script" "$out/iscc-x86_64.log" "Tux Paint's x86_64 target"
echo "PASS: Tux Paint's installer with the conduit's include from $document"
