#!/usr/bin/env bash
# What release_builds.sh made: two builds of the same source that agree to
# the byte, the package and its sums, the guide in it, the signed exe and
# the signed example installers.
# Usage: release_cases.sh CASE. Needs RELEASE_DIR (release_builds.sh's
# OUT_DIR), OBJDUMP, TOOL (the exe's base name), VERSION and the builds'
# SOURCE_DATE_EPOCH (1700000000).
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"

SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
FIRST=$RELEASE_DIR/first
SECOND="$RELEASE_DIR/second build (signed)"
CERTIFICATE=$RELEASE_DIR/certificate
PACKAGE_NAME=$TOOL-$VERSION-win32
EXE=$TOOL.exe

# A folder of the case's own, removed when it ends; set WORK.
new_work() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-release.XXXXXX")
    trap end_work EXIT
}
# SERVER, if set, is a process the case started.
end_work() {
    [ -z "${SERVER:-}" ] || kill "$SERVER" 2>/dev/null || true
    rm -rf "$WORK"
}

# The certificate table of an exe's PE header (data directory 4), as its
# offset and size; "00000000 00000000" when the exe carries no signature.
certificate_table_of() { # exe
    "$OBJDUMP" -p "$1" | sed -n 's/^Entry 4 \([0-9a-f]*\) \([0-9a-f]*\) Security Directory$/\1 \2/p'
}

# Unpacks a package into WORK/NAME; the package's folder is then
# WORK/NAME/PACKAGE_NAME.
unpack() { # zip name
    mkdir "$WORK/$2"
    (cd "$WORK/$2" && cmake -E tar xf "$1")
}

# Makes a build's package again, in another time zone and with another umask,
# with settings of its own appended to the build's (CMake lines); the zip is
# WORK/again/package.zip.
package_again() { # build [setting...]
    local build=$1 again=$WORK/again
    rm -rf "$again"
    mkdir "$again"
    sed "s|^set(PACKAGE \".*\")$|set(PACKAGE \"$again/package.zip\")|; s|^set(STAGING \".*\")$|set(STAGING \"$again/staging\")|" \
        "$build/package-settings.cmake" >"$again/settings.cmake"
    shift
    printf '%s\n' "$@" >>"$again/settings.cmake"
    (umask 077 && TZ=America/St_Johns cmake -DSETTINGS="$again/settings.cmake" -DEXE="$build/$EXE" \
        -P "$SOURCE_DIR/cmake/make_package.cmake" >"$again/log" 2>&1) || fail "make_package.cmake: $(cat "$again/log")"
}

# What matters of a signature: taken off again, it leaves the unsigned exe of
# the package, byte for byte.
expect_unsigned_without_signature() { # signed-exe
    [ -d "$WORK/first" ] || unpack "$FIRST/$PACKAGE_NAME.zip" first
    osslsigncode remove-signature -in "$1" -out "$WORK/without-signature.exe" >/dev/null ||
        fail "osslsigncode cannot remove the signature of $1"
    cmp "$WORK/without-signature.exe" "$WORK/first/$PACKAGE_NAME/$EXE" ||
        fail "$1 without its signature is not the unsigned exe"
}

case_two_builds_are_identical() {
    cmp "$FIRST/$EXE" "$SECOND/$EXE" || fail "two builds of the same source differ"
    expect_contains "$("$OBJDUMP" -p "$FIRST/$EXE")" $'Time/Date\t\tThu Jan  1 00:00:00 1970' "no link time stamp"
    local folder
    for folder in "$FIRST" "$SOURCE_DIR"; do
        if grep -qaF "$folder" "$FIRST/$EXE"; then
            fail "the exe names the folder $folder"
        fi
    done
}

case_package_lists_its_files_with_their_sums() {
    new_work
    # Each file with its mode: scripts can be run, whatever the umask of the build.
    expect_eq "$(cmake -E tar tvf "$FIRST/$PACKAGE_NAME.zip" | awk '{print $NF, $1}' | sort)" \
        "$PACKAGE_NAME/README-installer-authors.md -rw-r--r--
$PACKAGE_NAME/SHA256SUMS -rw-r--r--
$PACKAGE_NAME/examples/build-msi.sh -rwxr-xr-x
$PACKAGE_NAME/examples/conduit-install.iss -rw-r--r--
$PACKAGE_NAME/examples/conduit-tool.wxi -rw-r--r--
$PACKAGE_NAME/examples/conduit-tool.wxs -rw-r--r--
$PACKAGE_NAME/examples/conduit.iss -rw-r--r--
$PACKAGE_NAME/examples/conduit.nsh -rw-r--r--
$PACKAGE_NAME/examples/conduit.wxi -rw-r--r--
$PACKAGE_NAME/examples/finish-msi.sh -rwxr-xr-x
$PACKAGE_NAME/examples/hotsync-conduit.nsh -rw-r--r--
$PACKAGE_NAME/examples/package.wxs -rw-r--r--
$PACKAGE_NAME/examples/run-tool.cmd -rw-r--r--
$PACKAGE_NAME/examples/setup.iss -rw-r--r--
$PACKAGE_NAME/examples/setup.nsi -rw-r--r--
$PACKAGE_NAME/kit/CondMgr.dll -rw-r--r--
$PACKAGE_NAME/kit/HsApi.dll -rw-r--r--
$PACKAGE_NAME/kit/setup-check.exe -rw-r--r--
$PACKAGE_NAME/$EXE -rw-r--r--" "files in the package, and their modes"
    unpack "$FIRST/$PACKAGE_NAME.zip" first
    local folder=$WORK/first/$PACKAGE_NAME
    (cd "$folder" && sha256sum --strict -c SHA256SUMS >/dev/null) || fail "sha256sum -c refused SHA256SUMS"
    expect_eq "$(wc -l <"$folder/SHA256SUMS")" 18 "one sum for each other file"
    # The kit, built for the conduit, with the simulated libraries of the build.
    local library creator
    for library in CondMgr.dll HsApi.dll; do
        cmp "$folder/kit/$library" "$FIRST/sim/$library" || fail "kit/$library is not the build's"
    done
    # shellcheck disable=SC1091
    creator=$(source "$FIRST/conduit-values.sh" && echo "$CONDUIT_CREATOR_ID")
    grep -qaF "$creator" "$folder/kit/setup-check.exe" || fail "the kit does not know the conduit's creator ID"
    if "$OBJDUMP" -h "$folder/kit/setup-check.exe" | grep -q '\.debug_'; then
        fail "the packaged kit keeps debugging sections"
    fi
    # The stripped exe of the build, unsigned, without a time stamp, as the
    # linker left it.
    "$OBJDUMP" -h "$FIRST/$EXE" | grep -q '\.debug_info' || fail "the build's exe has no symbols to strip"
    if "$OBJDUMP" -h "$folder/$EXE" | grep -q '\.debug_'; then
        fail "the packaged exe keeps debugging sections"
    fi
    expect_contains "$("$OBJDUMP" -p "$folder/$EXE")" $'Time/Date\t\tThu Jan  1 00:00:00 1970' \
        "no time stamp in the packaged exe"
    # No signature at all: a failing verify would not tell an unsigned exe
    # from one signed by a stranger.
    expect_eq "$(certificate_table_of "$folder/$EXE")" "00000000 00000000" \
        "certificate table of an exe built without a certificate"
    local example
    for example in setup.nsi hotsync-conduit.nsh package.wxs build-msi.sh run-tool.cmd setup.iss conduit-install.iss \
        conduit-tool.wxi conduit-tool.wxs finish-msi.sh; do
        cmp "$folder/examples/$example" "$SOURCE_DIR/examples/installer/$example" ||
            fail "examples/$example is not its source"
    done
    for example in conduit.nsh conduit.wxi conduit.iss; do
        cmp "$folder/examples/$example" "$FIRST/$example" || fail "examples/$example is not the build's"
    done
    # Every file carries SOURCE_DATE_EPOCH (1700000000, 2023-11-14 22:13:20 UTC).
    expect_eq "$(TZ=UTC cmake -E tar tvf "$FIRST/$PACKAGE_NAME.zip" | awk '{print $6, $7, $8}' | sort -u)" \
        "14 Nov 2023" "file dates"
}

# The lines of a Markdown file from the one that starts with `first` to a
# blank line or a code block's end.
part_of() { # file first
    awk -v first="$2" 'index($0, first) == 1 { on = 1 } on && (/^$/ || /^```/) { exit } on' "$1"
}

# Tarnvale's guide says what the README says, word for word: the usage and
# the exit-status table. (The guide is made for every conduit from one
# template; the README is Tarnvale's.)
case_guide_says_what_the_readme_says() {
    new_work
    unpack "$FIRST/$PACKAGE_NAME.zip" first
    local guide=$WORK/first/$PACKAGE_NAME/README-installer-authors.md first part
    for first in 'TARNSET <conduit dll dir>' '| Status | Meaning | What an installer does |'; do
        part=$(part_of "$SOURCE_DIR/README.md" "$first")
        [ -n "$part" ] || fail "the README has no part that starts with \"$first\""
        expect_eq "$(part_of "$guide" "$first")" "$part" "the guide's part that starts with \"$first\""
    done
}

# The repository's guide for installer authors is the template rendered
# for the repository, whole, as the release build rendered it for Tarnvale;
# and the README holds none of the guide's sections.
case_repository_guide_is_the_rendering() {
    local committed=$SOURCE_DIR/docs/installer-authors.md rendered=$FIRST/installer-authors.md heading
    [ -s "$rendered" ] || fail "the release build rendered no $rendered"
    diff -u "$committed" "$rendered" >&2 ||
        fail "docs/installer-authors.md is not docs/installer-guide.md.in rendered (the diff above); copy build/windows-x86/installer-authors.md over it"
    while IFS= read -r heading; do
        if grep -qxF "$heading" "$SOURCE_DIR/README.md"; then
            fail "the README repeats the guide's section \"$heading\""
        fi
    done < <(grep '^##' "$rendered")
}

# Packaged again elsewhere and later (another time zone, another umask), the
# zip is the same to the byte, signed (with the package's date as its signing
# time, and no time stamp) or not.
case_package_is_reproducible() {
    new_work
    local build
    for build in "$FIRST" "$SECOND"; do
        package_again "$build"
        cmp "$build/$PACKAGE_NAME.zip" "$WORK/again/package.zip" || fail "the package of $build made again differs"
    done
}

case_signed_exe_verifies_and_keeps_its_resources() {
    new_work
    unpack "$SECOND/$PACKAGE_NAME.zip" second
    local exe=$WORK/second/$PACKAGE_NAME/$EXE
    (cd "$WORK/second/$PACKAGE_NAME" && sha256sum --strict -c SHA256SUMS >/dev/null) ||
        fail "sha256sum -c refused SHA256SUMS"
    osslsigncode verify -in "$exe" -CAfile "$CERTIFICATE/signer.pem" >"$WORK/verify" 2>&1 ||
        fail "osslsigncode verify: $(cat "$WORK/verify")"
    if osslsigncode verify -in "$exe" -CAfile "$CERTIFICATE/stranger.pem" >/dev/null 2>&1; then
        fail "the signature verifies against a certificate that did not sign it"
    fi
    local table type built
    table=$(certificate_table_of "$exe")
    [[ "$table" =~ ^[0-9a-f]{8}\ [0-9a-f]{8}$ && "$table" != "00000000 00000000" ]] ||
        fail "the signed exe's certificate table is \"$table\""
    expect_unsigned_without_signature "$exe"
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

# A signature that verifies against the certificate that signed it, and
# not against another.
expect_signed() { # file
    osslsigncode verify -in "$1" -CAfile "$CERTIFICATE/signer.pem" >"$WORK/verify" 2>&1 ||
        fail "osslsigncode verify $1: $(cat "$WORK/verify")"
    if osslsigncode verify -in "$1" -CAfile "$CERTIFICATE/stranger.pem" >/dev/null 2>&1; then
        fail "the signature of $1 verifies against a certificate that did not sign it"
    fi
}

# Built with the certificate, every example setup and package is signed, and
# so is the uninstaller each Inno setup carries, as ISCC took it from its
# SignedUninstallerDir.
case_signed_installers_verify() {
    new_work
    local installers=$SECOND/installers file
    for file in conduit-setup.exe conduit-setup-inno.exe conduit-setup-inno-next.exe package.msi \
        package-next.msi package-rebuilt.msi; do
        expect_signed "$installers/$file"
    done
    for file in conduit-setup-inno conduit-setup-inno-next; do
        expect_eq "$(cd "$installers/signed-uninstaller/$file" && ls)" "$(cd "$installers/signed-uninstaller/$file" &&
            ls uninst-*.e32)" "the signed uninstaller folder of $file"
        expect_signed "$installers/signed-uninstaller/$file"/uninst-*.e32
    done
}

# The NSIS setup signs its uninstaller before it packs it, then itself: made
# again here with the build's signing command, which here also keeps a copy
# of each file it signed, it is the build's signed setup to the byte.
case_nsis_setup_signs_its_uninstaller() {
    new_work
    mkdir "$WORK/kept"
    cat >"$WORK/sign-and-keep.sh" <<'EOF'
# Signs the file named last, then keeps a copy of it: kept/0.exe, kept/1.exe...
"$@" || exit
kept=$(dirname "$0")/kept
cp "${!#}" "$kept/$(ls "$kept" | wc -l).exe"
EOF
    local sign="bash \"$WORK/sign-and-keep.sh\" cmake \"-DSETTINGS=$SECOND/signing-settings.cmake\""
    sign+=" -P \"$SOURCE_DIR/cmake/sign.cmake\""
    makensis -V2 -WX -DVERSION="$VERSION" -DFILES="$SECOND/installers/files" -DCONDUIT="$SECOND/conduit.nsh" \
        -DOUTFILE="$WORK/conduit-setup.exe" -DSIGN="$sign" "$SOURCE_DIR/examples/installer/setup.nsi" >"$WORK/log" 2>&1 ||
        fail "makensis: $(cat "$WORK/log")"
    expect_eq "$(ls "$WORK/kept")" $'0.exe\n1.exe' "the files signed"
    cmp "$WORK/kept/1.exe" "$WORK/conduit-setup.exe" || fail "the second file signed is not the setup"
    cmp "$WORK/conduit-setup.exe" "$SECOND/installers/conduit-setup.exe" || fail "the build's signed setup is another"
    expect_signed "$WORK/kept/0.exe"
    expect_signed "$WORK/conduit-setup.exe"
    [ "$(stat -c %s "$WORK/kept/0.exe")" -lt "$(stat -c %s "$WORK/conduit-setup.exe")" ] ||
        fail "the first file signed, the uninstaller, is not smaller than the setup that carries it"
}

# A time stamp from a server on the loopback address (openssl answering RFC
# 3161 requests, see time_stamp_server.pl): the signature then still
# verifies once the certificate has expired (it is valid for two days), and
# one without a time stamp does not.
case_time_stamped_signature_outlives_its_certificate() {
    new_work
    local tsa=$WORK/tsa
    mkdir "$tsa"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=tarnset throwaway time-stamp server" \
        -addext "extendedKeyUsage=critical,timeStamping" -keyout "$tsa/key.pem" -out "$tsa/certificate.pem" 2>/dev/null
    printf '%s\n' '[tsa]' 'default_tsa = loopback' '[loopback]' "serial = $tsa/serial" \
        "signer_cert = $tsa/certificate.pem" "signer_key = $tsa/key.pem" 'signer_digest = sha256' \
        'default_policy = 1.2.3.4.1' 'digests = sha256' 'ess_cert_id_alg = sha256' >"$tsa/openssl.cnf"
    echo 01 >"$tsa/serial"
    perl "$(dirname "$0")/time_stamp_server.pl" "$tsa" "$tsa/openssl.cnf" &
    SERVER=$!
    local _
    for _ in $(seq 100); do
        [ -e "$tsa/port" ] && break
        kill -0 "$SERVER" 2>/dev/null || fail "the time-stamp server ended"
        sleep 0.1
    done
    [ -e "$tsa/port" ] || fail "the time-stamp server did not start listening"
    package_again "$SECOND" "set(SIGNING_TIMESTAMP_URL \"http://127.0.0.1:$(cat "$tsa/port")/\")"
    [ -s "$tsa/answer.tsr" ] || fail "the time-stamp server was not asked: $(cat "$WORK/again/log")"
    unpack "$WORK/again/package.zip" stamped
    unpack "$SECOND/$PACKAGE_NAME.zip" second
    local stamped=$WORK/stamped/$PACKAGE_NAME/$EXE later
    later=$(($(date +%s) + 10 * 24 * 3600))
    osslsigncode verify -in "$stamped" -CAfile "$CERTIFICATE/signer.pem" -TSA-CAfile "$tsa/certificate.pem" \
        -time "$later" >"$WORK/verify" 2>&1 || fail "the time-stamped exe, ten days on: $(cat "$WORK/verify")"
    if osslsigncode verify -in "$WORK/second/$PACKAGE_NAME/$EXE" -CAfile "$CERTIFICATE/signer.pem" \
        -time "$later" >/dev/null 2>&1; then
        fail "the exe without a time stamp verifies ten days on: that time is not past the certificate"
    fi
    expect_unsigned_without_signature "$stamped"
}

run_case "$1"
