#!/usr/bin/env bash
# The MSI module's lines, taken from a document as written, in a real
# application's WiX source that nobody here wrote and whose own build runs
# wixl, in its first version and the next, each built as its own build
# builds it (its defines, its other sources, its MANUFACTURER) with the
# document's build lines:
#   msi_foreign_build.sh SETUP SOURCE_DIR WINDOWS_BUILD CONDUIT_BUILD DOCUMENT FOREIGN OUT
# SETUP:
#   chezdav      phodav 3.0's data/chezdav.wxs.in (the WebDAV server
#                chezdav): its <Package> has no InstallScope, so the
#                package is not per machine; its own Upgrade table removes
#                the earlier version after InstallFinalize.
#   virt-viewer  virt-viewer 11.0's data/virt-viewer.wxs.in (the remote
#                desktop viewer): its file list comes from wixl-heat as a
#                second source, its folder is named after its version, a
#                component of its own under TARGETDIR registers a file type,
#                its own Upgrade table removes the earlier version after
#                InstallValidate.
# FOREIGN is the folder fetch_foreign_installers.sh fetched the sources
# into; OUT gets first/<setup>.msi and next/<setup>.msi (one patch version
# later). The conduit is CONDUIT_BUILD's. What the source installs or
# includes gets a stand-in: its files, and the include files its
# dependencies' packages bring (wixl-heat's lists of their files).
set -euo pipefail
setup=$1 source_dir=$2 windows=$3 conduit_build=$4 document=$5 foreign=$6 out=$7
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
source "$(dirname "$0")/msi_module_lib.sh"
# shellcheck source=/dev/null
source "$conduit_build/conduit-values.sh"

# Both sources are meson's configure_file input, built by wixl from the
# build folder with the installed tree in DESTDIR; both install to
# INSTALLDIR under the 32-bit Program Files for WIXL_ARCH x86, the folder
# rule's place, and have one feature, Complete.
case "$setup" in
chezdav)
    source_file=chezdav.wxs.in upstream_version=3.0 versions=(3.0.0 3.0.1)
    manufacturer="The Spice Project"
    ;;
virt-viewer)
    source_file=virt-viewer.wxs.in upstream_version=11.0 versions=(11.0.0 11.0.1)
    manufacturer="Virt Viewer Project"
    ;;
*) fail "no setup $setup" ;;
esac
source=$foreign/wixl/$source_file
[ -s "$source" ] || fail "no $source"

rm -rf "$out"
mkdir -p "$out"
msi_module_lines "$document" "$out" INSTALLDIR

# meson's configure_file: the @NAME@ values, as a release build sets them.
configure() { # version
    sed -e "s/@WINDOWS_PRODUCTVERSION@/$1/g" -e 's/@WIXL_ARCH@/x86/g' \
        -e "s/@VERSION@/$upstream_version/g" -e 's/@BUILDID@//g' "$source"
}

# An include file as wixl-heat writes one for a dependency's package: the
# component group CG.<name> with its files, in INSTALLDIR\bin.
dependency_include() { # folder name file...
    local folder=$1 name=$2 file
    shift 2
    mkdir -p "$folder/destdir/bin"
    {
        printf '<?xml version="1.0" encoding="utf-8"?>\n<Include>\n  <Fragment>\n'
        printf '    <DirectoryRef Id="INSTALLDIR">\n      <Directory Id="dir%s" Name="bin">\n' "${name//[^A-Za-z0-9]/}"
        for file in "$@"; do
            : >"$folder/destdir/bin/$file"
            printf '        <Component Id="cmp%s" Guid="*">\n' "${file//[^A-Za-z0-9]/}"
            printf '          <File Id="fil%s" KeyPath="yes" Source="$(var.DESTDIR)/bin/%s"/>\n' \
                "${file//[^A-Za-z0-9]/}" "$file"
            printf '        </Component>\n'
        done
        printf '      </Directory>\n    </DirectoryRef>\n  </Fragment>\n  <Fragment>\n'
        printf '    <ComponentGroup Id="CG.%s">\n' "$name"
        for file in "$@"; do printf '      <ComponentRef Id="cmp%s"/>\n' "${file//[^A-Za-z0-9]/}"; done
        printf '    </ComponentGroup>\n  </Fragment>\n</Include>\n'
    } >"$folder/$name.wxi"
}

# The source of VERSION, with the module's lines, built into FOLDER.
build_setup() { # folder version
    local folder=$out/$1 version=$2 build=$out/$1
    mkdir -p "$folder"
    configure "$version" >"$folder/configured.wxs"
    grep -qF "Version = \"$version\"" "$folder/configured.wxs" || fail "no WINDOWS_PRODUCTVERSION in $source"
    local own=(-D "SourceDir=C:/msys64/mingw32" -D "DESTDIR=destdir")
    case "$setup" in
    chezdav)
        # Not per machine: finish-msi.sh refuses the package, naming the
        # fix, before anyone installs it.
        msi_with_module "$folder/configured.wxs" "$out/product.xml" "$out/feature.xml" >"$folder/$setup.wxs" ||
            fail "no </Product> or </Feature> in $source"
        grep -q 'InstallScope' "$folder/$setup.wxs" && fail "$source has an InstallScope: not the shape it brings"
        dependency_include "$folder" libsoup libsoup-2.4-1.dll
        : >"$folder/destdir/bin/chezdav.exe"
        : >"$folder/destdir/bin/libphodav-3.0-0.dll"
        : >"$folder/deps.txt"
        msi_module_files "$folder" "$source_dir" "$windows" "$conduit_build"
        (MANUFACTURER=$manufacturer msi_run_build_lines "$folder" "$out/build.sh" "$setup" "${own[@]}") 2>/dev/null &&
            fail "finish-msi.sh took chezdav's package, which is not per machine"
        expect_contains "$(cat "$folder/output")" 'give its <Package> InstallScope="perMachine"' "the refusal's fix"
        [ ! -e "$folder/$setup.msi" ] || fail "the refused package kept"
        # The guide's fix: InstallScope="perMachine" in its <Package>.
        sed -i 's|<Package InstallerVersion="200" Compressed="yes" Comments="comments"/>|<Package InstallerVersion="200" Compressed="yes" Comments="comments" InstallScope="perMachine"/>|' \
            "$folder/$setup.wxs"
        grep -q 'InstallScope="perMachine"' "$folder/$setup.wxs" || fail "no <Package> line as chezdav's in $source"
        ;;
    virt-viewer)
        # Built from its data folder: its icon is ../icons/virt-viewer.ico.
        build=$folder/data
        mkdir -p "$build" "$folder/icons"
        : >"$folder/icons/virt-viewer.ico"
        # The one file it takes from the build machine by an absolute path
        # (hwdata's list of USB ids) comes from the stand-ins' tree.
        grep -qF 'Source="/usr/share/hwdata/usb.ids"' "$folder/configured.wxs" || fail "no usb.ids in $source"
        sed -i 's|Source="/usr/share/hwdata/usb.ids"|Source="destdir/share/hwdata/usb.ids"|' "$folder/configured.wxs"
        msi_with_module "$folder/configured.wxs" "$out/product.xml" "$out/feature.xml" >"$build/$setup.wxs" ||
            fail "no </Product> or </Feature> in $source"
        own+=(-D HaveSpiceGtk=True -D HaveGtkVnc=True -D HaveLibvirt=False -D HaveOVirt=False)
        dependency_include "$build" spice-gtk3 libspice-client-gtk-3.0-5.dll
        dependency_include "$build" gtk-vnc2 libgtk-vnc-2.0-0.dll
        dependency_include "$build" adwaita-icon-theme libadwaita-stand-in.dll
        dependency_include "$build" libxml2 libxml2-2.dll
        mkdir -p "$build/destdir/share/hwdata"
        : >"$build/destdir/share/hwdata/usb.ids"
        : >"$build/buildenv.txt"
        # Its own files, listed by wixl-heat as its build lists them: the
        # file type's verb names remote-viewer.exe by wixl-heat's Id.
        mkdir -p "$build/tree/bin"
        : >"$build/tree/bin/remote-viewer.exe"
        : >"$build/tree/bin/libvirt-viewer-stand-in.dll"
        cp -r "$build/tree/bin" "$build/destdir/"
        (cd "$build/tree" && find "$PWD" -type f | sort |
            wixl-heat -p "$PWD/" --component-group CG.virt-viewer --var var.DESTDIR --directory-ref INSTALLDIR) \
            >"$build/virt-viewer-files.wxs"
        grep -q 'Id="fil610DF9E49759B1DEC646290195F96F8A".*remote-viewer.exe' "$build/virt-viewer-files.wxs" ||
            fail "wixl-heat named remote-viewer.exe otherwise than virt-viewer's file type: $(cat "$build/virt-viewer-files.wxs")"
        own+=(virt-viewer-files.wxs)
        ;;
    esac
    rm "$folder/configured.wxs"
    [ -f "$build/conduit-tool.wxi" ] || msi_module_files "$build" "$source_dir" "$windows" "$conduit_build"
    MANUFACTURER=$manufacturer msi_run_build_lines "$build" "$out/build.sh" "$setup" "${own[@]}"
    [ "$build" = "$folder" ] || mv "$build/$setup.msi" "$folder/"
}
build_setup first "${versions[0]}"
build_setup next "${versions[1]}"

msi=$out/first/$setup.msi
table() { msiinfo export "$msi" "$1" | tr -d '\r'; }
grep -qx $'TOOLFOLDER\tINSTALLDIR\t'"$CONDUIT_TOOL_FOLDER" <<<"$(table Directory)" ||
    fail "the tool's folder is not under the setup's INSTALLDIR: $(table Directory)"
grep -qx $'INSTALLDIR\tProgramFilesFolder\t.*' <<<"$(table Directory)" ||
    fail "the setup's INSTALLDIR is not under ProgramFilesFolder: $(table Directory)"
grep -q $'^RegisterConduit\t$Conduit=3 AND (?Conduit<>3 OR REINSTALL)\t4010$' <<<"$(table InstallExecuteSequence)" ||
    fail "the registration does not follow the conduit's component"
grep -q $'^Installed OR (Privileged AND ALLUSERS=1)\t' <<<"$(table LaunchCondition)" || fail "no per-machine condition"
features=$(table FeatureComponents | awk -F '\t' 'NR > 3 && $2 ~ /^Conduit/ { print $1 "=" $2 }' | sort | tr '\n' ' ')
expect_eq "$features" "Complete=Conduit Complete=ConduitTool " "the conduit's components in the setup's feature"
# The setup's own removal of the earlier version is inside the
# installation's transaction once finish-msi.sh has finished it.
for package in "$msi" "$out/next/$setup.msi"; do
    sh "$source_dir/examples/installer/finish-msi.sh" --check "$package" ||
        fail "finish-msi.sh --check refuses $(basename "$(dirname "$package")")/$setup.msi"
done
echo "PASS: the lines of $(basename "$document") in $setup's $source_file, built for $CONDUIT_NAME"
# Its own Upgrade table removes the earlier version with
# OLDERVERSIONBEINGUPGRADED: a failed upgrade undoes on it.
for version in first next; do
    undo=$(msiinfo export "$out/$version/$setup.msi" InstallExecuteSequence | tr -d '\r' |
        awk -F '\t' '$1 == "UndoUpgradeRegistration" { print $2 }')
    expect_eq "$undo" '$Conduit=3 AND ?Conduit<>3 AND OLDERVERSIONBEINGUPGRADED' \
        "the $version version's undo of a failed upgrade"
done
