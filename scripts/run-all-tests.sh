#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every suite: native unit and
# end-to-end tests, the same under the sanitizers, and the Windows build with
# its end-to-end tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

for preset in native sanitize windows-x86; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
done

ctest --preset native
ctest --preset sanitize
ctest --preset windows-x86 -L static

# Wine runs 32-bit Windows programs only where the kernel runs 32-bit Linux
# ones; where it cannot, the same Windows sources are proven as a 64-bit build.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    ctest --preset windows-x86 -L wine
else
    echo "This kernel cannot run 32-bit programs, so 32-bit Wine cannot start:"
    echo "the Wine tests run on the 64-bit Windows build instead."
    cmake --preset windows-x64
    cmake --build --preset windows-x64
    ctest --preset windows-x64
fi
