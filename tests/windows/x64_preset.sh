#!/usr/bin/env bash
# The windows-x64 preset configures and builds as it stands (its tests and
# example installers included), and its package target refuses, with the
# reason, and makes no zip: its exe cannot load the 32-bit HotSync libraries.
# Configures the preset in a folder of its own.
#   x64_preset.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
(cd "$source_dir" && cmake --preset windows-x64 -B "$out" >"$out/configure.log" 2>&1) ||
    fail "the windows-x64 preset does not configure: $(cat "$out/configure.log")"
cmake --build "$out" --parallel "$(nproc)" >"$out/build.log" 2>&1 ||
    fail "the windows-x64 preset does not build: $(tail -n 30 "$out/build.log")"
objdump_format=$(x86_64-w64-mingw32-objdump -f "$out/$TOOL.exe")
expect_contains "$objdump_format" "pei-x86-64" "the windows-x64 build's $TOOL.exe format"
if cmake --build "$out" --target package >"$out/package.log" 2>&1; then
    fail "the package target of a 64-bit build succeeded"
fi
package_log=$(cat "$out/package.log")
expect_contains "$package_log" "cannot load the 32-bit HotSync libraries" "the reason given"
if compgen -G "$out/*.zip" >/dev/null; then
    fail "a 64-bit build made a package: $(ls "$out"/*.zip)"
fi
echo "PASS: the windows-x64 preset configures and builds, and its package is refused"
