#!/usr/bin/env bash
# Builds CPack's NSIS template (Modules/Internal/CPack/NSIS.template.in of
# cmake-data 3.25.1, fetched by fetch_foreign_installers.sh), the script of
# every CMake project's NSIS setup, nobody here wrote it, filled as cpack
# 3.25 fills it for a project "Sample" 1.0.0 of "Sample Authors" that installs
# bin/sample.exe, with CPACK_PACKAGE_INSTALL_DIRECTORY "Sample", and that
# takes hotsync-conduit.nsh in as a document tells a CMake project to: its
# CMake lines, which set CPACK_NSIS_DEFINES (before the first Section),
# CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS (first in the install section, before
# its File), CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS (in Section "Uninstall",
# before it removes anything) and CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL,
# are configured by cmake in a project of their own, and the values cmake
# hands cpack (CPackConfig.cmake) go into the template. Two versions,
# Sample-1.0.0-win32.exe and Sample-1.1.0-win32.exe, in OUT, for one conduit.
#   nsis_cpack_build.sh DOCUMENT CONDUIT_BUILD SOURCE_DIR FOREIGN OUT [SAME_AS]
# DOCUMENT: docs/installer-authors.md or a rendered guide; its CMake lines
# are the fenced block after `<!-- snippet cpack-nsis -->`, taken as
# written, with the module, conduit.nsh and the three files in the folder
# "conduit" of the project's source tree, as the document puts them.
# SAME_AS: a document that must give the same lines (the package's guide of
# the build's conduit).
# CONDUIT_BUILD: the build whose conduit.nsh and three files are installed.
# What the script installs or reads gets a stand-in: the project's files,
# its licence and the options page's NSIS.InstallOptions.ini.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
document=$1
conduit_build=$2
source_dir=$3
foreign=$4
out=$5
same_as=${6:-}
VERSIONS=(1.0.0 1.1.0)
template=$foreign/nsis/NSIS.template.in

snippet=$(given_snippet "$document" cpack-nsis "$same_as")
[ -s "$template" ] || fail "no $template: run fetch_foreign_installers.sh"

rm -rf "$out"
# The project: the document's lines before include(CPack), the module's
# files where the document puts them.
project=$out/project
mkdir -p "$project/conduit/files"
cp "$source_dir/examples/installer/hotsync-conduit.nsh" "$conduit_build/conduit.nsh" "$project/conduit/"
cp "$conduit_build/installers/files/"* "$project/conduit/files/"
rm -f "$project/conduit/files/files.stamp"
printf '%s\n' "cmake_minimum_required(VERSION 3.25)" "project(Sample VERSION 1.0.0 LANGUAGES NONE)" \
    "$snippet" "include(CPack)" >"$project/CMakeLists.txt"
cmake -S "$project" -B "$out/project-build" >"$out/cmake.log" 2>&1 || fail "cmake: $(cat "$out/cmake.log")"
# Each value cpack reads, to a file of its name: a value may hold lines.
project_values=$out/project-values
cmake_variables=(CPACK_NSIS_DEFINES CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL)
cat >"$out/project-values.cmake" <<EOF
include("$out/project-build/CPackConfig.cmake")
foreach(name ${cmake_variables[*]})
    file(WRITE "$project_values/\${name}" "\${\${name}}")
endforeach()
EOF
cmake -P "$out/project-values.cmake" >"$out/cmake.log" 2>&1 || fail "reading CPackConfig.cmake: $(cat "$out/cmake.log")"
from_project=()
for name in "${cmake_variables[@]}"; do
    from_project+=("$name=$(cat "$project_values/$name")")
done
# Where cpack writes the script and stages what it installs.
nsis=$out/_CPack_Packages/win32/NSIS
mkdir -p "$nsis"
echo "Stands in for the project's licence." >"$nsis/License.txt"
# The options page's fields, which the script reads (5: the desktop icon)
# and shows only when the project adds itself to PATH.
cat >"$nsis/NSIS.InstallOptions.ini" <<'EOF'
[Settings]
NumFields=5

[Field 1]
Type=label
Text=By default Sample does not add its directory to the system PATH.
Left=0
Right=-1
Top=0
Bottom=20

[Field 2]
Type=radiobutton
Text=Do not add Sample to the system PATH
Left=0
Right=-1
Top=30
Bottom=40
State=1

[Field 3]
Type=radiobutton
Text=Add Sample to the system PATH for all users
Left=0
Right=-1
Top=40
Bottom=50
State=0

[Field 4]
Type=radiobutton
Text=Add Sample to the system PATH for current user
Left=0
Right=-1
Top=50
Bottom=60
State=0

[Field 5]
Type=CheckBox
Text=Create Sample Desktop Icon
Left=0
Right=-1
Top=80
Bottom=90
State=0
EOF

# The template with every @NAME@ replaced by the value of NAME given, as
# cpack does; a name with no value stops the build.
fill_template() { # template NAME=VALUE...
    local template=$1
    shift
    env "$@" awk '{
        line = $0
        result = ""
        while (match(line, /@[A-Z0-9_]+@/)) {
            name = substr(line, RSTART + 1, RLENGTH - 2)
            if (!(name in ENVIRON)) { print "no value for @" name "@" >"/dev/stderr"; exit 1 }
            result = result substr(line, 1, RSTART - 1) ENVIRON[name]
            line = substr(line, RSTART + RLENGTH)
        }
        print result line
    }' "$template"
}

# What cpack 3.25 writes for this project beside the document's values;
# what it leaves empty stays so.
cpack_values() { # version
    local empty
    for empty in CPACK_DOWNLOAD_SITE CPACK_NSIS_BRANDING_TEXT_CODE CPACK_NSIS_COMPONENT_SECTIONS \
        CPACK_NSIS_COMPONENT_SECTION_LIST CPACK_NSIS_CONTACT CPACK_NSIS_CREATE_ICONS CPACK_NSIS_CREATE_ICONS_EXTRA \
        CPACK_NSIS_DELETE_ICONS CPACK_NSIS_DELETE_ICONS_EXTRA CPACK_NSIS_HELP_LINK \
        CPACK_NSIS_INSTALLATION_TYPES CPACK_NSIS_INSTALLED_ICON_NAME CPACK_NSIS_INSTALLER_FINISH_TITLE_CODE \
        CPACK_NSIS_INSTALLER_FINISH_TITLE_3LINES_CODE CPACK_NSIS_INSTALLER_ICON_CODE \
        CPACK_NSIS_INSTALLER_MUI_COMPONENTS_DESC CPACK_NSIS_INSTALLER_MUI_FINISHPAGE_RUN_CODE \
        CPACK_NSIS_INSTALLER_MUI_ICON_CODE CPACK_NSIS_INSTALLER_MUI_UNWELCOMEFINISH_CODE \
        CPACK_NSIS_INSTALLER_MUI_WELCOMEFINISH_CODE CPACK_NSIS_INSTALLER_WELCOME_TITLE_CODE \
        CPACK_NSIS_INSTALLER_WELCOME_TITLE_3LINES_CODE CPACK_NSIS_MANIFEST_DPI_AWARE_CODE CPACK_NSIS_MODIFY_PATH \
        CPACK_NSIS_PAGE_COMPONENTS CPACK_NSIS_SECTION_SELECTED_VARS CPACK_NSIS_URL_INFO_ABOUT; do
        printf '%s=\n' "$empty"
    done
    printf '%s\n' "CPACK_PACKAGE_VERSION=$1" "CPACK_PACKAGE_VERSION_PATCH=0" \
        "CPACK_TEMPORARY_DIRECTORY=$nsis/Sample-$1-win32" "CPACK_TOPLEVEL_DIRECTORY=$nsis" \
        "CPACK_OUTPUT_FILE_NAME=Sample-$1-win32.exe" "CPACK_NSIS_COMPRESSOR=lzma" \
        'CPACK_NSIS_INSTALL_ROOT=$PROGRAMFILES' "CPACK_PACKAGE_INSTALL_DIRECTORY=Sample" \
        "CPACK_PACKAGE_INSTALL_REGISTRY_KEY=Sample" "CPACK_NSIS_PACKAGE_NAME=Sample" "CPACK_NSIS_DISPLAY_NAME=Sample" \
        "CPACK_PACKAGE_VENDOR=Sample Authors" "CPACK_NSIS_UNINSTALL_NAME=Uninstall" \
        "CPACK_NSIS_LICENSE_PAGE=!insertmacro MUI_PAGE_LICENSE \"$nsis/License.txt\"" \
        'CPACK_NSIS_FULL_INSTALL=File /r "${INST_DIR}\*.*"' \
        'CPACK_NSIS_DELETE_FILES=  Delete "$INSTDIR\bin\sample.exe"' \
        'CPACK_NSIS_DELETE_DIRECTORIES=  RMDir "$INSTDIR\bin"'
}

# makensis's warnings in LOG, one a line.
warnings_in() { # log
    sed -n 's/^warning \([0-9]*: .*\)/\1/p' "$1" | sort -u
}

# The template's own warnings (functions and variables it leaves unused)
# stop no build: cpack runs makensis without -WX. The module's lines must
# add none: the template filled without them is built first, and a build
# with them may warn of nothing else.
build_project() { # version script log [NAME=VALUE...]
    local version=$1 script=$2 log=$3 values=()
    shift 3
    mkdir -p "$nsis/Sample-$version-win32/bin"
    echo "Stands in for Sample $version." >"$nsis/Sample-$version-win32/bin/sample.exe"
    while IFS= read -r value; do values+=("$value"); done < <(cpack_values "$version")
    fill_template "$template" "${values[@]}" "$@" >"$nsis/$script" 2>"$log" ||
        fail "the template could not be filled: $(cat "$log")"
    (cd "$nsis" && makensis -V2 "$script") >"$log" 2>&1 || fail "makensis $script: $(cat "$log")"
    [ -f "$nsis/Sample-$version-win32.exe" ] || fail "$script built no Sample-$version-win32.exe"
}

# Alone: the project's values with no line of the module's (a Unicode
# script still, as the module's takes it).
build_project "${VERSIONS[0]}" project-alone.nsi "$out/makensis-alone.log" "${from_project[@]}" \
    "CPACK_NSIS_DEFINES=Unicode true" CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS= CPACK_NSIS_EXTRA_INSTALL_COMMANDS= \
    CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS=
rm "$nsis/Sample-${VERSIONS[0]}-win32.exe"
own_warnings=$(warnings_in "$out/makensis-alone.log")
for version in "${VERSIONS[@]}"; do
    build_project "$version" "project-$version.nsi" "$out/makensis-$version.log" "${from_project[@]}"
    warnings=$(warnings_in "$out/makensis-$version.log")
    expect_eq "$warnings" "$own_warnings" "makensis's warnings with the snippets of $document (the template's own alone)"
    mv "$nsis/Sample-$version-win32.exe" "$out/"
done
echo "PASS: CPack's NSIS setup with the CMake lines of $document"
