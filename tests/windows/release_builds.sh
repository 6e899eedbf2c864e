#!/usr/bin/env bash
# Builds the release twice from this source, as two people would on two
# machines: in folders of different names, in different time zones and with
# different umasks, with the same SOURCE_DATE_EPOCH (from the environment).
# Each build makes only the package (and the exe it needs). The second is
# signed with a throwaway certificate made here, and makes the example
# installers too, which are then signed as well.
#   release_builds.sh SOURCE_DIR TOOLCHAIN_FILE GENERATOR OUT_DIR
# Writes OUT_DIR/first, OUT_DIR/second build (signed) and OUT_DIR/certificate/.
set -euo pipefail
source_dir=$1
toolchain=$2
generator=$3
out=$4
rm -rf "$out"
mkdir -p "$out/certificate"

# A self-signed code-signing certificate valid for two days, in a PKCS#12 file
# with a password, and one more that signed nothing.
certificate=$out/certificate
printf 'throwaway password\n' >"$certificate/password"
for name in signer stranger; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=tarnset throwaway $name" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$certificate/$name.key" -out "$certificate/$name.pem" 2>/dev/null
done
openssl pkcs12 -export -in "$certificate/signer.pem" -inkey "$certificate/signer.key" \
    -out "$certificate/signer.p12" -passout "file:$certificate/password"

: "${SOURCE_DATE_EPOCH:?the release builds need SOURCE_DATE_EPOCH}"
release_build() { # folder time-zone umask targets cmake-arguments...
    local folder=$1 zone=$2 mask=$3 targets=$4
    shift 4
    (
        umask "$mask"
        export TZ=$zone
        cmake -G "$generator" -S "$source_dir" -B "$folder" --toolchain "$toolchain" \
            -DCMAKE_BUILD_TYPE=MinSizeRel -DTARNSET_BUILD_TESTS=OFF "$@" >"$folder.log"
        # shellcheck disable=SC2086
        cmake --build "$folder" --target $targets -j 2 >>"$folder.log"
    ) || { cat "$folder.log"; exit 1; }
}
release_build "$out/first" UTC 022 package
release_build "$out/second build (signed)" Pacific/Auckland 027 "package example_installers" \
    -DTARNSET_SIGNING_PKCS12="$certificate/signer.p12" -DTARNSET_SIGNING_PASSWORD_FILE="$certificate/password" \
    -DTARNSET_EXAMPLE_INSTALLERS=ON
