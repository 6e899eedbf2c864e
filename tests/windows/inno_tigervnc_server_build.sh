#!/usr/bin/env bash
# Builds TigerVNC's Inno Setup script for its server (release/winvnc.iss.in
# of tigervnc 1.12.0, fetched by fetch_foreign_installers.sh), nobody here
# wrote it, with the lines that take the conduit's include into an existing
# script appended as a document shows them, for one conduit: its 32-bit
# build in two versions, tigervnc-winvnc-1.12.0.exe and
# tigervnc-winvnc-1.12.1.exe, in OUT.
#   inno_tigervnc_server_build.sh DOCUMENT CONDUIT_BUILD WINDOWS_BUILD SOURCE_DIR FOREIGN OUT CXX RC [SAME_AS]
# DOCUMENT: docs/installer-authors.md or a rendered guide; SAME_AS: a
# document that must give the same lines. CONDUIT_BUILD: the build whose
# tool and conduit.iss are installed; WINDOWS_BUILD: the build with the
# compiler's Wine prefix and the simulated CondMgr.dll; CXX, RC: its MinGW
# compilers, for the stand-in winvnc4.exe, which the script's [Run] starts
# (a program that does nothing). What else it installs gets a stand-in.
# Its 64-bit build (ISCC -DWIN64, as TigerVNC's release/CMakeLists.txt
# runs it) is in 64-bit install mode, which the include takes; Wine's
# 32-bit prefix runs its 32-bit build.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
source "$(dirname "$0")/inno_foreign_build_lib.sh"
document=$1 conduit_build=$2 windows=$3 source_dir=$4 foreign=$5 out=$6 cxx=$7 rc=$8 same_as=${9:-}
original=$foreign/inno/winvnc.iss.in
VERSIONS=(1.12.0 1.12.1)
snippet=$(inno_snippet "$document" "$same_as")
inno_compiler "$windows"

rm -rf "$out"
# TigerVNC's source and build folders, as the script's @CMAKE_SOURCE_DIR@
# and @CMAKE_BINARY_DIR@ name them; the script is configured into
# build\release, where ISCC runs.
tree=$out/tigervnc
release=$tree/build/release
mkdir -p "$tree/build/win/winvnc" "$tree/build/win/wm_hooks" "$tree/build/win/vncconfig" "$release"
echo "Stands in for TigerVNC's licence." >"$tree/LICENCE.TXT"
echo "Stands in for TigerVNC's README." >"$tree/README.rst"
stand_in_program "$tree/build/win/winvnc/winvnc4.exe" "TigerVNC Server" "${VERSIONS[0]}" "$cxx" "$rc"
echo "Stands in for wm_hooks.dll." >"$tree/build/win/wm_hooks/wm_hooks.dll"
echo "Stands in for vncconfig.exe." >"$tree/build/win/vncconfig/vncconfig.exe"

conduit_files "$conduit_build" "$windows" "$source_dir" "$release/conduit" "$release"

# The script as TigerVNC's build configures it (configure_file: its four
# @VARIABLES@), with the document's lines at its end.
write_script() { # script version
    local source_z="Z:${tree//\//\\}" binary_z="Z:${tree//\//\\}\\build"
    sed -e "s/@VERSION@/$2/g" -e 's/@BUILD@/20220820/g' \
        -e "s|@CMAKE_SOURCE_DIR@|${source_z//\\/\\\\}|g" -e "s|@CMAKE_BINARY_DIR@|${binary_z//\\/\\\\}|g" \
        "$original" >"$1"
    grep -q '@[A-Z0-9_]*@' "$1" && fail "a template variable left in $1"
    printf '\n%s\n' "$snippet" >>"$1"
}

for version in "${VERSIONS[@]}"; do
    script=$release/winvnc-$version.iss
    write_script "$script" "$version"
    iscc_in_folder "$script" "$out/iscc-$version.log" -o. "-Ftigervnc-winvnc-$version" ||
        fail "ISCC could not build TigerVNC Server $version: $(cat "$out/iscc-$version.log")"
    setup=tigervnc-winvnc-$version.exe
    [ -f "$release/$setup" ] || fail "ISCC made no $setup: $(cat "$out/iscc-$version.log")"
    mv "$release/$setup" "$out/"
done

expect_64_bit_mode_builds "$release/winvnc-${VERSIONS[0]}.iss" "$out/iscc-64.log" "TigerVNC Server's 64-bit build" \
    -o. -DWIN64 "-Ftigervnc64-winvnc-${VERSIONS[0]}"
echo "PASS: TigerVNC Server's installer with the conduit's include from $document"
