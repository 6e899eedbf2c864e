#!/usr/bin/env bash
# The 64-bit build has a package target that refuses, with the reason, and
# makes no zip: its exe cannot load the 32-bit HotSync libraries. Configures
# the windows-x64 preset in a folder of its own and builds that target alone.
#   x64_package_refused.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
(cd "$source_dir" && cmake --preset windows-x64 -B "$out" -DTARNSET_BUILD_TESTS=OFF >"$out/configure.log" 2>&1) ||
    fail "the windows-x64 preset does not configure: $(cat "$out/configure.log")"
if cmake --build "$out" --target package >"$out/package.log" 2>&1; then
    fail "the package target of a 64-bit build succeeded"
fi
expect_contains "$(cat "$out/package.log")" "cannot load the 32-bit HotSync libraries" "the reason given"
if compgen -G "$out/*.zip" >/dev/null; then
    fail "a 64-bit build made a package: $(ls "$out"/*.zip)"
fi
echo "PASS: the 64-bit build's package is refused"
