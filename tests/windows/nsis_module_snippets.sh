#!/usr/bin/env bash
# What an NSIS author copies is what is built: the lines that take
# hotsync-conduit.nsh into an existing installer, taken from docs/installer-authors.md and
# from each conduit's rendered guide exactly as written (each block after its
# `<!-- snippet nsis-... -->` mark), put where the documents say into two
# scripts nobody here wrote (nsis-doc's example2.nsi and Modern UI's
# Basic.nsi) and into one with names of its own (nsis_own_names.nsi: the
# defines, macro and function names that the module must leave to the
# script), beside the header, the conduit's conduit.nsh and its three
# files, and built with makensis -WX. The guide's builds stay in
# <conduit build>/foreign-nsis/<script>/ for the Wine cases. And every name
# the header and each conduit.nsh define carries the module's prefix, and the
# header includes no header but LogicLib.nsh.
#   nsis_module_snippets.sh SOURCE_DIR FOREIGN_DIR CONDUIT_BUILD...
# FOREIGN_DIR holds what fetch_foreign_installers.sh fetched.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
source_dir=$1
foreign=$2
shift 2
scripts=(example2 Basic own-names)

script_source() { # script
    if [ "$1" = own-names ]; then
        echo "$source_dir/tests/windows/nsis_own_names.nsi"
    else
        echo "$foreign/nsis/$1.nsi"
    fi
}

# What the script's OutFile names: own-names's from its own PRODUCT.
script_exe() { # script
    if [ "$1" = own-names ]; then echo OwnNames.exe; else echo "$1.exe"; fi
}

# Builds each script with the document's snippets for the conduit of the
# build, in DEST/<script>/.
build_with_snippets() { # document conduit-build dest
    local include install uninstall script folder exe
    include=$(snippet_of "$1" nsis-include)
    install=$(snippet_of "$1" nsis-install)
    uninstall=$(snippet_of "$1" nsis-uninstall)
    [ -n "$include" ] && [ -n "$install" ] && [ -n "$uninstall" ] ||
        fail "$1: not every NSIS snippet is marked (include: '$include', install: '$install', uninstall: '$uninstall')"
    expect_contains "$include" 'hotsync-conduit.nsh' "$1: the include snippet"
    for script in "${scripts[@]}"; do
        folder=$3/$script
        rm -rf "$folder"
        mkdir -p "$folder/files"
        # The script's own stand-ins: each installs itself, or shows itself
        # as its licence.
        nsis_with_snippets "$(script_source "$script")" "$include" "$install" "$uninstall" >"$folder/$script.nsi" ||
            fail "$script.nsi: no place for a snippet"
        cp "$source_dir/examples/installer/hotsync-conduit.nsh" "$2/conduit.nsh" "$folder/"
        cp "$2/installers/files/"* "$folder/files/"
        rm -f "$folder/files/files.stamp"
        (cd "$folder" && makensis -V2 -WX "$script.nsi") >"$folder/makensis.log" 2>&1 ||
            fail "makensis -WX $script.nsi with the snippets of $1: $(cat "$folder/makensis.log")"
        exe=$(script_exe "$script")
        [ -f "$folder/$exe" ] || fail "$script.nsi built no $exe: $(ls "$folder")"
    done
}

# FILE's lines outside its /* */ comments, without their indentation.
module_code() { # file
    awk '/^\/\*/ { comment = 1 }
        comment { if (/\*\//) comment = 0; next }
        { sub(/^[ \t]+/, ""); print }' "$1"
}

# The names FILE... defines (!define, !macro, Var, Function and the
# variables _ConduitVar declares); a name that a macro's parameter makes
# comes through the macro's callers.
module_names() { # file...
    local file code
    for file in "$@"; do
        code=$(module_code "$file")
        awk '{
            i = 2
            if ($1 == "!insertmacro" && $2 == "_ConduitVar") i = 3
            else if ($1 != "!define" && $1 != "!macro" && $1 != "Var" && $1 != "Function") next
            if ($i ~ /^\//) i++
            if ($i !~ /^\$\{/) print $i
        }' <<<"$code"
    done
}

check_module_names() { # conduit.nsh
    local header=$source_dir/examples/installer/hotsync-conduit.nsh names unprefixed includes
    names=$(module_names "$header" "$1")
    expect_contains "$names" ConduitInstall "the names the header defines"
    expect_contains "$names" CONDUIT_DLL "the names $1 defines"
    unprefixed=$(awk '!/^(CONDUIT_|_CONDUIT_|Conduit|_Conduit)/' <<<"$names")
    [ -z "$unprefixed" ] || fail "names without the module's prefix, which a script may give itself:" $unprefixed
    includes=$(module_code "$header")
    includes=$(awk '$1 == "!include" { print $2 }' <<<"$includes")
    expect_contains "$includes" LogicLib.nsh "the header's includes"
    includes=$(awk '!/^(LogicLib\.nsh|"\$\{CONDUIT\}"|"conduit\.nsh")$/' <<<"$includes")
    [ -z "$includes" ] || fail "the header includes more than LogicLib.nsh:" $includes
}

for script in "${scripts[@]}"; do
    source=$(script_source "$script")
    [ -s "$source" ] || fail "no $source: run fetch_foreign_installers.sh"
done
for build in "$@"; do
    check_module_names "$build/conduit.nsh"
    build_with_snippets "$source_dir/docs/installer-authors.md" "$build" "$build/foreign-nsis/document"
    build_with_snippets "$build/installer-guide.md" "$build" "$build/foreign-nsis"
done
echo "PASS: the documents' NSIS lines build into ${scripts[*]} for every conduit; every name the module defines is prefixed"
