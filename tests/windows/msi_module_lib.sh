# What the builds of WiX sources nobody here wrote share
# (msi_sample_build.sh, msi_foreign_build.sh): the MSI module's lines, taken
# from a document as written, put into a source, and the document's build
# lines run. Needs document_lib.sh, fail (e2e/lib.sh) and the conduit's
# values (conduit-values.sh).

# The lines of the code block after the document's mark <!-- snippet msi-NAME -->.
msi_snippet() { # document name
    local lines
    lines=$(snippet_of "$1" "msi-$2")
    [ -n "$lines" ] || fail "$1 has no code block marked snippet msi-$2"
    printf '%s\n' "$lines"
}

# The document's three blocks into FOLDER: product.xml, feature.xml and
# build.sh. The product's lines name the install folder INSTALLFOLDER, as
# the document's reader is told to write their own folder's Id instead:
# FOLDER_ID, where it is another.
msi_module_lines() { # document folder [folder_id]
    local id=${3:-INSTALLFOLDER}
    msi_snippet "$1" product >"$2/product.xml"
    if [ "$id" != INSTALLFOLDER ]; then
        [ "$(grep -c '"INSTALLFOLDER"' "$2/product.xml")" -eq 2 ] ||
            fail "the product's lines do not name INSTALLFOLDER as the folder twice: $(cat "$2/product.xml")"
        sed -i "s/\"INSTALLFOLDER\"/\"$id\"/g" "$2/product.xml"
    fi
    msi_snippet "$1" feature >"$2/feature.xml"
    msi_snippet "$1" build >"$2/build.sh"
    grep -q '<package>' "$2/build.sh" || fail "the build lines name no <package>"
}

# The source with the product's lines before </Product> and the feature's
# before the first feature's end.
msi_with_module() { # wxs product feature
    awk -v product="$2" -v feature="$3" '
        /<\/Feature>/ && !feature_done { while ((getline line < feature) > 0) print line; feature_done = 1 }
        /<\/Product>/ && !product_done { while ((getline line < product) > 0) print line; product_done = 1 }
        { print }
        END { if (!feature_done || !product_done) exit 1 }' "$1"
}

# The module's files and the conduit's beside a source in FOLDER: what the
# document says to put there.
msi_module_files() { # folder source_dir windows_build conduit_build
    cp "$2/examples/installer/"{conduit-tool.wxi,conduit-tool.wxs,run-tool.cmd,finish-msi.sh} "$1/"
    cp "$4/conduit.wxi" "$4/$CONDUIT_TOOL.exe" "$3/sim/CondMgr.dll" "$1/"
    : >"$1/$CONDUIT_DLL"
}

# The build lines in FOLDER for PACKAGE; a setup's own arguments to wixl
# (its defines, its other sources) go with the document's, as its own
# build gives them. The first line that fails fails the build with its
# output.
msi_run_build_lines() { # folder build_lines package [wixl_arguments...]
    local folder=$1 lines=$2 package=$3 command
    shift 3
    local own=""
    [ "$#" -eq 0 ] || own=$(printf ' %q' "$@")
    while IFS= read -r command; do
        command=${command//<package>/$package}
        if [[ "$command" == "wixl "* ]]; then
            command="wixl$own ${command#wixl }"
        fi
        (cd "$folder" && sh -c "$command") >"$folder/output" 2>&1 || fail "$command: $(cat "$folder/output")"
    done <"$lines"
    [ -f "$folder/$package.msi" ] || fail "the build lines made no $package.msi"
}
