#!/usr/bin/env bash
# Reads the Windows binaries' tables: tarnset.exe must run on a clean Windows
# (it imports nothing but KERNEL32, USER32 and msvcrt), and the simulated
# libraries must export every entry point undecorated, as GetProcAddress callers
# name them, and on 32-bit Windows with the __stdcall convention.
#   check_binaries.sh BUILD_DIR OBJDUMP
set -uo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
build=$1
objdump=$2

imports_of() {
    "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' '
}

exports_of() {
    "$objdump" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' '
}

expect_eq "$(imports_of "$build/tarnset.exe")" "KERNEL32.DLL MSVCRT.DLL USER32.DLL " "tarnset.exe imports"

declare -A argument_bytes=(
    [CmGetHotSyncExecPath]=8 [CmRemoveConduitByCreatorID]=4 [CmInstallCreator]=8 [CmSetCreatorName]=8
    [CmSetCreatorDirectory]=8 [CmSetCreatorFile]=8 [CmSetCreatorRemote]=8 [CmSetCreatorModule]=8
    [CmSetCreatorPriority]=8 [CmSetCreatorInfo]=8 [CmSetCreatorIntegrate]=8
    [HsCheckApiStatus]=0 [HsGetSyncStatus]=4 [HsSetAppStatus]=8
)
is_32_bit=$("$objdump" -f "$build/tarnset.exe" | grep -c 'pei-i386')

for library in CondMgr HsApi; do
    path=$build/sim/$library.dll
    prefix=$([ "$library" = CondMgr ] && echo Cm || echo Hs)
    expected=$(printf '%s\n' "${!argument_bytes[@]}" | grep "^$prefix" | sort | tr '\n' ' ')
    expect_eq "$(exports_of "$path")" "$expected" "$library.dll exports"
    expect_eq "$(imports_of "$path")" "KERNEL32.DLL MSVCRT.DLL " "$library.dll imports"
    [ "$is_32_bit" -eq 1 ] || continue
    symbols=$("$objdump" -t "$path")
    for name in $expected; do
        expect_contains "$symbols" " _$name@${argument_bytes[$name]}"$'\n' "$name is __stdcall"
    done
done
echo "PASS: binaries"
