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
