#!/usr/bin/env bash
# Builds hexchat's Inno Setup script (win32/installer/hexchat.iss.tt of
# hexchat 2.16.1, fetched by fetch_foreign_installers.sh), nobody here
# wrote it, with the lines that take the conduit's include into an existing
# script appended as a document shows them, for one conduit: two versions,
# HexChat-2.16.1_x86.exe and HexChat-2.16.2_x86.exe, in OUT.
#   inno_hexchat_build.sh DOCUMENT CONDUIT_BUILD WINDOWS_BUILD SOURCE_DIR FOREIGN OUT [SAME_AS]
# DOCUMENT: docs/installer-authors.md or a rendered guide; its snippet is the fenced block
# after the line `<!-- snippet inno-include -->`, taken as written. SAME_AS: a
# document that must give the same lines (the package's guide of the build's conduit).
# CONDUIT_BUILD: the build whose tool and conduit.iss are installed.
# WINDOWS_BUILD: the build with the compiler's Wine prefix and the
# simulated CondMgr.dll. What the script installs or includes gets a
# stand-in: its files, its pictures, and the download plug-in's idp.iss.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
source "$(dirname "$0")/inno_foreign_build_lib.sh"
document=$1
conduit_build=$2
windows=$3
source_dir=$4
foreign=$5
out=$6
same_as=${7:-}
# shellcheck source=/dev/null
source "$conduit_build/conduit-values.sh"
VERSIONS=(2.16.1 2.16.2)

snippet=$(inno_snippet "$document" "$same_as")

rm -rf "$out"
# The layout hexchat's script expects: SourceDir=..\rel, OutputDir=..,
# pictures in PROJECTDIR (win32\installer\), its icon in data\icons.
installer=$out/hexchat/win32/installer
rel=$out/hexchat/win32/rel
mkdir -p "$installer" "$rel" "$out/hexchat/data/icons"
iscc=$(sed -n 's/^TARNSET_ISCC:FILEPATH=//p' "$windows/CMakeCache.txt")
inno_bin=$(dirname "$iscc")
cp "$inno_bin/WizClassicImage.bmp" "$installer/wizardimage.bmp"
cp "$inno_bin/WizClassicSmallImage.bmp" "$installer/wizardsmallimage.bmp"
cp "$inno_bin/SetupClassicIcon.ico" "$out/hexchat/data/icons/hexchat.ico"

# The download plug-in, which downloads nothing here; the script includes
# it from the include path (<idp.iss>), which ISCC's /I names.
cat >"$installer/idp.iss" <<'EOF'
; Stands in for the Inno Download Plugin's idp.iss: nothing is downloaded.
[Code]
procedure idpDownloadAfter(PageID: Integer);
begin
end;

procedure idpClearFiles;
begin
end;

procedure idpAddFile(Url, FileName: String);
begin
end;
EOF

# Every file the script's [Files] names, a wildcard standing for one file,
# and its licence. A library Windows has by the same name is Windows' own:
# the uninstaller, in the same folder, would load a text in its place
# (Wine's user32 loads zlib1.dll).
system32=$windows/iscc-wine/drive_c/windows/system32
sed -n 's/^Source: "\([^"]*\)".*/\1/p' "$foreign/inno/hexchat.iss.tt" | while IFS= read -r source; do
    file=$rel/${source//\\//}
    file=${file//\*/stand-in}
    mkdir -p "$(dirname "$file")"
    if [ -f "$system32/$(basename "$file")" ]; then
        cp "$system32/$(basename "$file")" "$file"
    else
        echo "stands in for $source" >"$file"
    fi
done
mkdir -p "$rel/share/doc/hexchat"
echo "Stands in for hexchat's licence." >"$rel/share/doc/hexchat/COPYING"

# The conduit's three files, where the snippet says.
mkdir -p "$rel/conduit"
cp "$conduit_build/$CONDUIT_TOOL.exe" "$windows/sim/CondMgr.dll" "$rel/conduit/"
: >"$rel/conduit/$CONDUIT_DLL"
cp "$source_dir/examples/installer/conduit-install.iss" "$conduit_build/conduit.iss" "$installer/"

installer_z="Z:${installer//\//\\}"
# hexchat's script of a version, with LINES before the document's lines.
write_script() { # version script [lines]
    # The template's one variable, the version; then the document's lines.
    sed "s/<#= \[string\]::Join('.', \$versionParts) #>/$1/" "$foreign/inno/hexchat.iss.tt" >"$2"
    grep -q '<#' "$2" && fail "a template variable left in $2"
    # The one construct our ISCC cannot build: Compression=lzma2/ultra64
    # (a 64 MB dictionary) runs ISCC, a 32-bit program without large
    # addresses, out of memory. The nearest that builds, and only that line.
    sed -i 's|^Compression=lzma2/ultra64$|Compression=lzma2/max|' "$2"
    expect_eq "$(grep -c '^Compression=lzma2/max$' "$2")" 1 "the compression changed once"
    printf '\n%s%s\n' "${3:+$3$'\n'}" "$snippet" >>"$2"
}

# ISCC on a script of the installer folder, for an architecture; its output
# in LOG. Fails as ISCC does.
iscc_build() { # script architecture log
    (cd "$installer" && env -u DISPLAY WINEPREFIX="$windows/iscc-wine" WINEARCH=win32 WINEDEBUG=-all \
        wine "$iscc" /Q "/DAPPARCH=$2" "/DPROJECTDIR=$installer_z\\" "/I$installer_z" \
        "$installer_z\\$(basename "$1")") >"$3" 2>&1
}

for version in "${VERSIONS[@]}"; do
    script=$installer/hexchat-$version.iss
    write_script "$version" "$script"
    iscc_build "$script" x86 "$out/iscc-$version.log" ||
        fail "ISCC could not build hexchat $version: $(cat "$out/iscc-$version.log")"
    [ -f "$out/hexchat/win32/HexChat-${version}_x86.exe" ] || fail "ISCC made no HexChat-${version}_x86.exe"
    mv "$out/hexchat/win32/HexChat-${version}_x86.exe" "$out/"
done

# hexchat's x64 build, in 64-bit install mode, builds too (the include
# takes the 32-bit places then; the Inno suite's
# 64_bit_install_mode_takes_the_32_bit_places shows which). Its
# ArchitecturesAllowed=x64 does not run in Wine's 32-bit prefix.
script=$installer/hexchat-x64.iss
write_script "${VERSIONS[0]}" "$script"
iscc_build "$script" x64 "$out/iscc-x64.log" || fail "ISCC could not build hexchat's x64 build: $(cat "$out/iscc-x64.log")"
[ -f "$out/hexchat/win32/HexChat-${VERSIONS[0]}_x64.exe" ] || fail "ISCC made no HexChat-${VERSIONS[0]}_x64.exe"

# What the include refuses to build, with the fix named: a compiler it was
# not tested with (ISPP's Ver, the compiler's version, given another).
while IFS='|' read -r name architecture lines message; do
    script=$installer/hexchat-$name.iss
    write_script "${VERSIONS[0]}" "$script" "$lines"
    ! iscc_build "$script" "$architecture" "$out/iscc-$name.log" || fail "ISCC built hexchat, $name"
    expect_contains "$(tr -d '\r' <"$out/iscc-$name.log")" "$message" "ISCC's error, $name"
done <<'EOF'
6.5.0|x86|#define Ver EncodeVer(6, 5, 0)|conduit-install.iss was tested with Inno Setup 6.4.1 only: build with ISCC 6.4.1
EOF
echo "PASS: hexchat's installer with the conduit's include from $document"
