#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this
# Debian 12 machine lacks. Run as root (or with sudo available).
#   install-dependencies.sh [native]   native: only what the native build needs
set -euo pipefail

native_packages=(cmake g++ make libgtest-dev libgmock-dev)
# The Windows build and its tests under Wine on a virtual display. wine64
# stands in where this kernel cannot run 32-bit programs.
windows_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 xvfb x11-utils xdotool imagemagick)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
    done
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    as_root apt-get update -q
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

# wine32 is an i386 package.
enable_i386() {
    dpkg --print-foreign-architectures | grep -qx i386 && return 0
    as_root dpkg --add-architecture i386
}

if [ "${1:-}" = native ]; then
    install_missing "${native_packages[@]}"
else
    enable_i386
    install_missing "${native_packages[@]}" "${windows_packages[@]}"
fi
