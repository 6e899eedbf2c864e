#!/usr/bin/env bash
# Fetches the installer scripts nobody here wrote, which the foreign
# installer cases take the modules into, from Debian's archive, into DEST:
#   nsis/example2.nsi, nsis/Basic.nsi        (binary package nsis-doc)
#   wixl/SampleMachine.wxs                   (source package msitools 0.101)
#   wixl/chezdav.wxs.in                      (source package phodav 3.0)
#   wixl/virt-viewer.wxs.in                  (source package virt-viewer 11.0)
#   inno/hexchat.iss.tt                      (source package hexchat 2.16.1)
#   inno/tuxpaint.iss                        (source package tuxpaint 0.9.28)
#   inno/winvnc.iss.in                       (source package tigervnc 1.12.0)
#   nsis/gajim.nsi                           (source package gajim 1.7.3)
#   nsis/NSIS.template.in                    (binary package cmake-data 3.25.1:
#                                             CPack's template for every
#                                             CMake project's NSIS setup)
# Usage: fetch_foreign_installers.sh DEST
# A source package comes through a private apt list with a deb-src line for
# the archive the machine's own apt sources use, in a folder of DEST's own:
# the machine's sources and lists stay as they were.
# Nothing fetched is kept in the repository. A run that finds every file
# there already does nothing.
set -euo pipefail

dest=${1:?usage: fetch_foreign_installers.sh DEST}
wanted=(nsis/example2.nsi nsis/Basic.nsi wixl/SampleMachine.wxs wixl/chezdav.wxs.in wixl/virt-viewer.wxs.in
    inno/hexchat.iss.tt nsis/gajim.nsi nsis/NSIS.template.in inno/tuxpaint.iss inno/winvnc.iss.in)
all_there() {
    local file
    for file in "${wanted[@]}"; do [ -s "$dest/$file" ] || return 1; done
}
all_there && exit 0

mkdir -p "$dest/apt/lists/partial" "$dest/apt/cache/archives/partial" "$dest/apt/sources.list.d" \
    "$dest/download" "$dest/nsis" "$dest/wixl" "$dest/inno"
source "$(dirname "$0")/../../scripts/debian_archive.sh"
archive=$(debian_archive)
[ -n "$archive" ] || { echo "fetch_foreign_installers.sh: no apt source for Debian 12 (bookworm) here" >&2; exit 1; }
echo "deb-src ${archive%/} bookworm main" >"$dest/apt/sources.list"
# The machine's own list of binary packages serves apt-get download.
apt_private=(-o "Dir::Etc::SourceList=$dest/apt/sources.list" -o "Dir::Etc::SourceParts=$dest/apt/sources.list.d"
    -o "Dir::State::Lists=$dest/apt/lists" -o "Dir::Cache=$dest/apt/cache" -o APT::Sandbox::User=root)
apt-get "${apt_private[@]}" -qq update
cd "$dest/download"
apt-get "${apt_private[@]}" -qq source --download-only msitools=0.101+repack-1 hexchat=2.16.1-1 \
    phodav=3.0-8 virt-viewer=11.0-2 gajim=1.7.3-2 tuxpaint=1:0.9.28-sdl2-1 tigervnc=1.12.0+dfsg-8
apt-get -qq -o APT::Sandbox::User=root download nsis-doc cmake-data=3.25.1-1

# One member of a source package's upstream tarball, as it stands there
# (tar tells the compression from the file).
from_tarball() { # tarball member file
    tar -xOf "$1" "$2" >"$3.part"
    [ -s "$3.part" ] || { echo "fetch_foreign_installers.sh: no $2 in $1" >&2; exit 1; }
    mv "$3.part" "$3"
}
from_tarball msitools_0.101+repack.orig.tar.xz msitools-0.101/tests/data/wixl/SampleMachine.wxs \
    "$dest/wixl/SampleMachine.wxs"
from_tarball phodav_3.0.orig.tar.xz phodav-3.0/data/chezdav.wxs.in "$dest/wixl/chezdav.wxs.in"
from_tarball virt-viewer_11.0.orig.tar.xz virt-viewer-11.0/data/virt-viewer.wxs.in "$dest/wixl/virt-viewer.wxs.in"
from_tarball hexchat_2.16.1.orig.tar.xz hexchat-2.16.1/win32/installer/hexchat.iss.tt "$dest/inno/hexchat.iss.tt"
from_tarball gajim_1.7.3.orig.tar.bz2 gajim-1.7.3/win/misc/gajim.nsi "$dest/nsis/gajim.nsi"
from_tarball tuxpaint_0.9.28-sdl2.orig.tar.gz tuxpaint-0.9.28-sdl2/win32/tuxpaint.iss "$dest/inno/tuxpaint.iss"
from_tarball tigervnc_1.12.0+dfsg.orig.tar.xz tigervnc-1.12.0/release/winvnc.iss.in "$dest/inno/winvnc.iss.in"

dpkg-deb -x nsis-doc_*_all.deb "$dest/download/nsis-doc"
cp "$dest/download/nsis-doc/usr/share/doc/nsis/Examples/example2.nsi" "$dest/nsis/example2.nsi"
cp "$dest/download/nsis-doc/usr/share/doc/nsis/Examples/Modern UI/Basic.nsi" "$dest/nsis/Basic.nsi"
dpkg-deb --fsys-tarfile cmake-data_3.25.1-1_all.deb |
    tar -xO ./usr/share/cmake-3.25/Modules/Internal/CPack/NSIS.template.in >"$dest/nsis/NSIS.template.in"
all_there || { echo "fetch_foreign_installers.sh: not everything arrived in $dest" >&2; exit 1; }
rm -rf "$dest/download" "$dest/apt"
