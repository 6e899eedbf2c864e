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
