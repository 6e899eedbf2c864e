# What the builds of the Inno Setup scripts nobody here wrote
# (inno_hexchat_build.sh, inno_tuxpaint_build.sh, inno_tigervnc_server_build.sh)
# share, sourced after e2e/lib.sh and document_lib.sh: the document's lines, ISCC under the
# compiler's Wine prefix, and a stand-in program with a version resource,
# from which such a script reads its name and version.

# The document's Inno lines, taken as written; SAME_AS, when given, must
# give the same.
inno_snippet() { # document [same_as]
    local snippet marks
    snippet=$(given_snippet "$1" inno-include "${2:-}")
    marks=$(grep -c '^<!-- snippet inno-include -->$' "$1")
    expect_eq "$marks" 1 "Inno snippets in $1"
    printf '%s\n' "$snippet"
}

# The compiler of the build WINDOWS_BUILD and its folder (ISCC, INNO_BIN).
inno_compiler() { # windows_build
    ISCC=$(sed -n 's/^TARNSET_ISCC:FILEPATH=//p' "$1/CMakeCache.txt")
    [ -n "$ISCC" ] || fail "no TARNSET_ISCC in $1/CMakeCache.txt"
    INNO_BIN=$(dirname "$ISCC")
    INNO_PREFIX=$1/iscc-wine
}

# ISCC on SCRIPT, from its folder, with ISCC's other arguments; its output
# in LOG. Fails as ISCC does.
iscc_in_folder() { # script log [argument...]
    local script=$1 log=$2 folder
    shift 2
    folder=$(dirname "$script")
    (cd "$folder" && env -u DISPLAY WINEPREFIX="$INNO_PREFIX" WINEARCH=win32 WINEDEBUG=-all \
        wine "$ISCC" /Q "$@" "Z:${script//\//\\}") >"$log" 2>&1
}

# ISCC refuses SCRIPT with MESSAGE (the include's, naming the fix).
expect_iscc_refuses() { # script log message what [argument...]
    local script=$1 log=$2 message=$3 what=$4
    shift 4
    ! iscc_in_folder "$script" "$log" "$@" || fail "ISCC built $what"
    expect_contains "$(tr -d '\r' <"$log")" "$message" "ISCC's error, $what"
}

# ISCC builds SCRIPT in 64-bit install mode (ArchitecturesInstallIn64BitMode)
# too: the include puts the conduit in the 32-bit places there (the Inno
# suite's 64_bit_install_mode_takes_the_32_bit_places shows which). Wine's
# 32-bit prefix cannot run such a setup, so only its build is shown.
expect_64_bit_mode_builds() { # script log what [argument...]
    local script=$1 log=$2 what=$3
    shift 3
    iscc_in_folder "$script" "$log" "$@" || fail "ISCC could not build $what: $(tr -d '\r' <"$log")"
}

# A program that does nothing, with the version resource a script reads
# (ISPP's GetStringFileInfo): the stand-in
# for the application's own exe. CXX and RC: the build's MinGW compilers.
stand_in_program() { # exe product version(a.b.c) cxx rc
    local exe=$1 product=$2 version=$3 scratch
    scratch=$(mktemp -d)
    printf 'int main() { return 0; }\n' >"$scratch/main.cpp"
    cat >"$scratch/version.rc" <<EOF
1 VERSIONINFO
FILEVERSION ${version//./,},0
PRODUCTVERSION ${version//./,},0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "CompanyName", "Stand-in"
      VALUE "FileDescription", "Stands in for $product"
      VALUE "FileVersion", "$version"
      VALUE "LegalCopyright", "Stands in for $product's copyright"
      VALUE "ProductName", "$product"
      VALUE "ProductVersion", "$version"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
EOF
    "$5" -O coff -i "$scratch/version.rc" -o "$scratch/version.o" || fail "windres could not build $exe's version"
    "$4" -s -static -o "$exe" "$scratch/main.cpp" "$scratch/version.o" || fail "could not link $exe"
    rm -rf "$scratch"
}

# The conduit's three files in FOLDER, and the include with conduit.iss in
# INCLUDES (beside the script).
conduit_files() { # conduit_build windows_build source_dir folder includes
    # shellcheck source=/dev/null
    source "$1/conduit-values.sh"
    mkdir -p "$4" "$5"
    cp "$1/$CONDUIT_TOOL.exe" "$2/sim/CondMgr.dll" "$4/"
    : >"$4/$CONDUIT_DLL"
    cp "$3/examples/installer/conduit-install.iss" "$1/conduit.iss" "$5/"
}
