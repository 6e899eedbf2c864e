# What a test takes from a document as written: the lines the documents
# mark for it.

# The fenced block after the line `<!-- snippet NAME -->`, its fences left
# out; nothing when the document has no such mark.
snippet_of() { # document name
    awk -v mark="<!-- snippet $2 -->" '
        $0 == mark { marked = 1; next }
        marked && !inside && /^```/ { inside = 1; next }
        inside && /^```/ { exit }
        inside { print }' "$1"
}

# The snippet NAME of DOCUMENT, which must have it; SAME_AS, a document
# that must give the same lines, when given.
given_snippet() { # document name [same_as]
    local snippet other
    snippet=$(snippet_of "$1" "$2")
    [ -n "$snippet" ] || fail "$1 has no lines after <!-- snippet $2 -->"
    if [ -n "${3:-}" ]; then
        other=$(snippet_of "$3" "$2")
        expect_eq "$other" "$snippet" "the $2 snippet of $3"
    fi
    printf '%s\n' "$snippet"
}

# The script with the three snippets where the documents put them: the
# include before the first Section, the install first in the first section
# that is not the uninstaller's, the uninstall first in Section "Uninstall".
nsis_with_snippets() { # script include install uninstall
    awk -v include="$2" -v install="$3" -v uninstall="$4" '
        function kind(line) {
            if (line !~ /^[ \t]*Section[ \t]/) return ""
            return line ~ /^[ \t]*Section[ \t]+"?(un\.|Uninstall)/ ? "uninstall" : "install"
        }
        { k = kind($0) }
        k != "" && !included { print include; included = 1 }
        { print }
        k == "install" && !installed { print install; installed = 1 }
        k == "uninstall" && !uninstalled { print uninstall; uninstalled = 1 }
        END { if (!included || !installed || !uninstalled) exit 1 }' "$1"
}
