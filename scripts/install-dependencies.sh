#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this
# Debian 12 machine lacks. Run as root (or with sudo available).
#   install-dependencies.sh [native]   native: only what the native build needs
# Where the kernel refuses 32-bit programs, it also makes 32-bit Wine run
# under qemu's user-mode emulation (see enable_i386_emulation).
set -euo pipefail

native_packages=(cmake g++ make libgtest-dev libgmock-dev valgrind time clang libclang-rt-14-dev)
# The Windows build, its tests under Wine on a virtual display, and the
# example installer.
windows_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 xvfb x11-utils xdotool
    imagemagick nsis procps)
# 32-bit Wine on a kernel without IA-32 support: qemu runs its i386 loader,
# and the preloader lets it map Wine's shared memory under emulation.
emulation_packages=(qemu-user-static wine32-preloader:i386)

BINFMT=/proc/sys/fs/binfmt_misc
# An i386 ELF program (e_ident for 32-bit little-endian, e_machine 3); the
# mask accepts both executables and position-independent ones.
I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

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
enable_i386_packages() {
    dpkg --print-foreign-architectures | grep -qx i386 && return 0
    as_root dpkg --add-architecture i386
}

i386_programs_run() {
    /usr/lib/wine/wine --version >/dev/null 2>&1
}

i386_handler_registered() {
    grep -lqs '^magic 7f454c4601010100000000000000000002000300' "$BINFMT"/* 2>/dev/null
}

# Only where the kernel refuses i386 programs: the fix-binary flag (F) opens
# the interpreter now, so the handler also serves inside a chroot.
enable_i386_emulation() {
    if i386_programs_run; then
        # Already under emulation (set up by an earlier run): the preloader is still needed.
        if i386_handler_registered; then install_missing "${emulation_packages[@]}"; fi
        return 0
    fi
    install_missing "${emulation_packages[@]}"
    local done_here="qemu-user-static and the Wine preloader in place"
    if [ ! -e "$BINFMT/register" ]; then
        as_root mount -t binfmt_misc binfmt_misc "$BINFMT"
        done_here+=", binfmt_misc mounted"
    fi
    if ! i386_handler_registered; then
        printf '%s' ":qemu-i386:M::$I386_MAGIC:$I386_MASK:/usr/bin/qemu-i386-static:F" |
            as_root tee "$BINFMT/register" >/dev/null
        done_here+=", qemu-i386-static registered for i386 programs"
    fi
    if ! i386_programs_run; then
        echo "32-bit programs still cannot run here, even under qemu-i386-static: 32-bit Wine cannot start" >&2
        return 1
    fi
    echo "This kernel refuses 32-bit programs; they run under emulation now: $done_here."
}

if [ "${1:-}" = native ]; then
    install_missing "${native_packages[@]}"
else
    enable_i386_packages
    install_missing "${native_packages[@]}" "${windows_packages[@]}"
    enable_i386_emulation
fi
