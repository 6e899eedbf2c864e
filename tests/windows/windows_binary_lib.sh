# Reading a Windows binary's tables on the Linux host: its imports and
# exports, and an exe's version information (resource type 16); sourced
# after lib.sh.

# The DLLs a binary imports, in capitals, sorted, each followed by a space.
imports_of() { # objdump binary
    "$1" -p "$2" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' '
}

# The names a DLL exports, sorted, each followed by a space.
exports_of() { # objdump binary
    "$1" -p "$2" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' '
}

# Reads the version information of an exe into $version_hex, as hexadecimal bytes.
read_version_info() { # exe
    version_hex=$(wrestool --extract --raw --type=16 "$1" | od -An -v -tx1 | tr -d ' \n')
}

utf16_hex() { # text
    printf '%s' "$1" | iconv -t UTF-16LE | od -An -v -tx1 | tr -d ' \n'
}

# A string of the version information holds exactly `value`: the key and the
# value are terminated UTF-16 texts, with the value aligned to 4 bytes.
expect_version_string() { # key value
    [[ "$version_hex" =~ $(utf16_hex "$1")0000(0000)?$(utf16_hex "$2")0000 ]] ||
        fail "version information: $1 is not \"$2\""
}

# The fixed part of the version information: file and product version, after
# the signature 0xFEEF04BD and the structure version, as 32-bit words in
# little-endian order, each the high and the low half of a version.
fixed_versions_of() {
    local hex=$version_hex word halves=()
    [[ "$hex" == *bd04effe* ]] || return 0
    hex=${hex#*bd04effe}
    for offset in 8 16 24 32; do
        word=${hex:offset:8}
        halves+=("$((16#${word:6:2}${word:4:2})).$((16#${word:2:2}${word:0:2}))")
    done
    echo "${halves[0]}.${halves[1]} ${halves[2]}.${halves[3]}"
}
