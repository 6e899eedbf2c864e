#!/usr/bin/env bash
# Reads the Windows binaries' tables: tarnset.exe must run on a clean Windows
# (it imports nothing but KERNEL32, USER32 and msvcrt), and the simulated
# libraries must export every entry point undecorated, as GetProcAddress callers
# name them, and on 32-bit Windows with the __stdcall convention. tarnset.exe
# also carries the project's version and its manifest, and is terminal-server aware.
#   check_binaries.sh BUILD_DIR OBJDUMP VERSION BITS
# BITS is what the build was configured for (32 for the product), never read
# from the binaries under test.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/windows_binary_lib.sh"
build=$1
objdump=$2
version=$3
bits=$4

declare -A file_format=([32]=pei-i386 [64]=pei-x86-64)
[ -n "${file_format[$bits]:-}" ] || fail "no Windows file format for a $bits-bit build"
for binary in tarnset.exe sim/CondMgr.dll sim/HsApi.dll; do
    expect_contains "$("$objdump" -f "$build/$binary")" "file format ${file_format[$bits]}" "$binary is $bits-bit"
done

expect_eq "$(imports_of "$objdump" "$build/tarnset.exe")" "KERNEL32.DLL MSVCRT.DLL USER32.DLL " "tarnset.exe imports"

read_version_info "$build/tarnset.exe"
for key in FileVersion ProductVersion; do
    expect_version_string "$key" "$version"
done
expect_version_string ProductName Tarnvale
# Tarnvale names no publisher: it is the name.
expect_version_string CompanyName Tarnvale
expect_version_string OriginalFilename tarnset.exe
expect_version_string InternalName tarnset
expect_version_string FileDescription "Registers or removes the Tarnvale HotSync conduit"
expect_eq "$(fixed_versions_of)" "$version.0 $version.0" "numeric file and product version"

manifest=$(wrestool --extract --raw --type=24 "$build/tarnset.exe")
expect_contains "$manifest" '<requestedExecutionLevel level="asInvoker"' "manifest: execution level"
for os in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
    4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    expect_contains "$manifest" "<supportedOS Id=\"{$os}\"/>" "manifest: supported Windows"
done
expect_contains "$manifest" ">true/pm</dpiAware>" "manifest: DPI awareness up to Windows 8.1"
expect_contains "$manifest" ">PerMonitorV2</dpiAwareness>" "manifest: DPI awareness from Windows 10"
expect_contains "$("$objdump" -p "$build/tarnset.exe")" "TERMINAL_SERVICE_AWARE" "linked terminal-server aware"

declare -A argument_bytes=(
    [CmGetHotSyncExecPath]=8 [CmRemoveConduitByCreatorID]=4 [CmInstallCreator]=8 [CmSetCreatorName]=8
    [CmSetCreatorDirectory]=8 [CmSetCreatorFile]=8 [CmSetCreatorRemote]=8 [CmSetCreatorModule]=8
    [CmSetCreatorPriority]=8 [CmSetCreatorInfo]=8 [CmSetCreatorIntegrate]=8
    [HsCheckApiStatus]=0 [HsGetSyncStatus]=4 [HsSetAppStatus]=8
)

for library in CondMgr HsApi; do
    path=$build/sim/$library.dll
    prefix=$([ "$library" = CondMgr ] && echo Cm || echo Hs)
    expected=$(printf '%s\n' "${!argument_bytes[@]}" | grep "^$prefix" | sort | tr '\n' ' ')
    expect_eq "$(exports_of "$objdump" "$path")" "$expected" "$library.dll exports"
    expect_eq "$(imports_of "$objdump" "$path")" "KERNEL32.DLL MSVCRT.DLL " "$library.dll imports"
    # Only 32-bit Windows decorates names by convention and argument size.
    [ "$bits" = 32 ] || continue
    symbols=$("$objdump" -t "$path")
    for name in $expected; do
        expect_contains "$symbols" " _$name@${argument_bytes[$name]}"$'\n' "$name is __stdcall"
    done
done
echo "PASS: binaries"
