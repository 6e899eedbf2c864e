#!/usr/bin/env bash
# What release_builds.sh made: two builds of the same source that agree to
# the byte, the package and its sums, and the signed exe. Usage:
# release_cases.sh CASE. Needs RELEASE_DIR (release_builds.sh's OUT_DIR),
# OBJDUMP, TOOL (the exe's base name), VERSION and the builds'
# SOURCE_DATE_EPOCH (1700000000).
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"

FIRST=$RELEASE_DIR/first
SECOND="$RELEASE_DIR/second build (signed)"
CERTIFICATE=$RELEASE_DIR/certificate
PACKAGE_NAME=$TOOL-$VERSION-win32
EXE=$TOOL.exe

# The certificate table of an exe's PE header (data directory 4), as its
# offset and size; "00000000 00000000" when the exe carries no signature.
certificate_table_of() { # exe
    "$OBJDUMP" -p "$1" | sed -n 's/^Entry 4 \([0-9a-f]*\) \([0-9a-f]*\) Security Directory$/\1 \2/p'
}

# Unpacks a build's package into a fresh folder; sets UNPACKED.
unpack() { # build
    UNPACKED=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-package.XXXXXX")
    trap 'rm -rf "$UNPACKED"' EXIT
    (cd "$UNPACKED" && cmake -E tar xf "$1/$PACKAGE_NAME.zip")
}

case_two_builds_are_identical() {
    cmp "$FIRST/$EXE" "$SECOND/$EXE" || fail "two builds of the same source differ"
    expect_contains "$("$OBJDUMP" -p "$FIRST/$EXE")" $'Time/Date\t\tThu Jan  1 00:00:00 1970' "no link time stamp"
    local folder
    for folder in "$FIRST" "$(cd "$(dirname "$0")/../.." && pwd)"; do
        if grep -qaF "$folder" "$FIRST/$EXE"; then
            fail "the exe names the folder $folder"
        fi
    done
}

case_package_lists_its_files_with_their_sums() {
    unpack "$FIRST"
    expect_eq "$(cd "$UNPACKED" && find . -type f | sort)" "./$PACKAGE_NAME/README-installer-authors.md
./$PACKAGE_NAME/SHA256SUMS
./$PACKAGE_NAME/docs/warning-box.png
./$PACKAGE_NAME/examples/build-msi.sh
./$PACKAGE_NAME/examples/conduit.nsh
./$PACKAGE_NAME/examples/conduit.wxi
./$PACKAGE_NAME/examples/tarnset.cmd
./$PACKAGE_NAME/examples/tarnvale.nsi
./$PACKAGE_NAME/examples/tarnvale.wxs
./$PACKAGE_NAME/$EXE" "files in the package"
    local folder=$UNPACKED/$PACKAGE_NAME
    (cd "$folder" && sha256sum --strict -c SHA256SUMS >/dev/null) || fail "sha256sum -c refused SHA256SUMS"
    expect_eq "$(wc -l <"$folder/SHA256SUMS")" 9 "one sum for each other file"
    # The stripped exe of the build, unsigned, with the README's part for installer authors.
    "$OBJDUMP" -h "$FIRST/$EXE" | grep -q '\.debug_info' || fail "the build's exe has no symbols to strip"
    if "$OBJDUMP" -h "$folder/$EXE" | grep -q '\.debug_'; then
        fail "the packaged exe keeps debugging sections"
    fi
    # No signature at all: a failing verify would not tell an unsigned exe
    # from one signed by a stranger.
    expect_eq "$(certificate_table_of "$folder/$EXE")" "00000000 00000000" \
        "certificate table of an exe built without a certificate"
    expect_eq "$(head -1 "$folder/README-installer-authors.md")" "## For installer authors" "the README's part"
    expect_not_contains "$(tail -n +2 "$folder/README-installer-authors.md")" $'\n## ' "only that part"
    local example
    for example in tarnvale.nsi tarnvale.wxs build-msi.sh tarnset.cmd; do
        cmp "$folder/examples/$example" "$(dirname "$0")/../../examples/installer/$example" ||
            fail "examples/$example is not its source"
    done
    for example in conduit.nsh conduit.wxi; do
        cmp "$folder/examples/$example" "$FIRST/$example" || fail "examples/$example is not the build's"
    done
    # Every file carries SOURCE_DATE_EPOCH (1700000000, 2023-11-14 22:13:20 UTC).
    expect_eq "$(TZ=UTC cmake -E tar tvf "$FIRST/$PACKAGE_NAME.zip" | awk '{print $6, $7, $8}' | sort -u)" \
        "14 Nov 2023" "file dates"
}

# Packaged again elsewhere and later (another time zone, another umask), the
# zip is the same to the byte.
case_package_is_reproducible() {
    AGAIN=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-package.XXXXXX")
    trap 'rm -rf "$AGAIN"' EXIT
    local again=$AGAIN
    sed "s|^set(PACKAGE \".*\")$|set(PACKAGE \"$again/package.zip\")|; s|^set(STAGING \".*\")$|set(STAGING \"$again/staging\")|" \
        "$FIRST/package-settings.cmake" >"$again/settings.cmake"
    (umask 077 && TZ=America/St_Johns cmake -DSETTINGS="$again/settings.cmake" -DEXE="$FIRST/$EXE" \
        -P "$(dirname "$0")/../../cmake/make_package.cmake")
    cmp "$FIRST/$PACKAGE_NAME.zip" "$again/package.zip" || fail "the package made again differs"
}

case_signed_exe_verifies_and_keeps_its_resources() {
    unpack "$SECOND"
    local exe=$UNPACKED/$PACKAGE_NAME/$EXE
    (cd "$UNPACKED/$PACKAGE_NAME" && sha256sum --strict -c SHA256SUMS >/dev/null) || fail "sha256sum -c refused SHA256SUMS"
    osslsigncode verify -in "$exe" -CAfile "$CERTIFICATE/signer.pem" >"$UNPACKED/verify" 2>&1 ||
        fail "osslsigncode verify: $(cat "$UNPACKED/verify")"
    if osslsigncode verify -in "$exe" -CAfile "$CERTIFICATE/stranger.pem" >/dev/null 2>&1; then
        fail "the signature verifies against a certificate that did not sign it"
    fi
    local table type built
    table=$(certificate_table_of "$exe")
    [[ "$table" =~ ^[0-9a-f]{8}\ [0-9a-f]{8}$ && "$table" != "00000000 00000000" ]] ||
        fail "the signed exe's certificate table is \"$table\""
    # Version information (16) and manifest (24) read back as they were built;
    # both are there to compare.
    for type in 16 24; do
        built=$(wrestool --extract --raw --type=$type "$SECOND/$EXE" | od -An -tx1) ||
            fail "wrestool cannot read $SECOND/$EXE"
        [ -n "$built" ] || fail "no resource of type $type in the exe as built"
        expect_eq "$(wrestool --extract --raw --type=$type "$exe" | od -An -tx1)" "$built" \
            "resource type $type after signing"
    done
}

"case_$1"
