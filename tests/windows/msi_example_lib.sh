# The example Windows Installer package (examples/installer/package.wxs):
# where it installs, how Add/Remove Programs lists it and what msiexec's log
# says of its actions, and how a product of its packages is removed, for its
# own suite (wine_msi_cases.sh) and for its checks of the case table's cases
# (setups/msi.sh). Needs use_conduit_build.
DISPLAY_NAME="$CONDUIT_NAME conduit for HotSync"
UNINSTALL_KEYS='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
DEFAULT_FOLDER="C:\\Program Files\\$CONDUIT_FILE_NAME"

# The package's Add/Remove Programs entries, "<version> <install location>"
# a line, read with one run of reg. Windows Installer names them by the
# product code, in braces (the NSIS example's entry has the same name shown).
installed_products() {
    local uninstall key
    uninstall=$(registry_tree "$UNINSTALL_KEYS") || return
    while IFS= read -r key; do
        [[ "$key" =~ \\\{[0-9A-Fa-f-]+\}$ ]] || continue
        [ "$(value_in_tree "$uninstall" "$key" DisplayName)" = "$DISPLAY_NAME" ] || continue
        echo "$(value_in_tree "$uninstall" "$key" DisplayVersion) $(value_in_tree "$uninstall" "$key" InstallLocation)"
    done < <(keys_in_tree "$uninstall")
}

expect_installed_products() { # expected what
    local products
    products=$(installed_products)
    expect_eq "$products" "$1" "$2"
}

expect_removed_from() { # Windows folder
    expect_eq "$STATUS" 0 "msiexec exit status of the removal"
    [ ! -e "$(linux_path "$1")" ] || fail "the removal left $(ls -AR "$(linux_path "$1")") in $1"
    expect_installed_products "" "no Add/Remove Programs entry"
}

source "$(dirname "${BASH_SOURCE[0]}")/msi_log_lib.sh"

# msiexec run as a deployment tool runs it, and the products of the packages
# MSI_PACKAGES (Linux paths) that Windows Installer has installed.
MSI_TOOL_LOG=

# msiexec, silent, its verbose log and the wrapper's log in the case's folder.
# The wrapper appends to its log and msiexec writes its own afresh: each run
# starts both, so what is read of them is that run's.
msi_run() { # arguments
    MSI_TOOL_LOG=$WORK/tool.log
    rm -f "$MSI_TOOL_LOG"
    run_setup "$WORK" "msiexec $1 /qn /l*v $(windows_path "$WORK/msiexec.log") $CONDUIT_LOG_PROPERTY=$(windows_path "$MSI_TOOL_LOG")"
}

msi_product_code_of() { # package
    msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'
}

# The packages that Windows Installer has installed, "<product code>
# <version>" a line, as it keeps the product itself (UserData\S-1-5-18,
# per machine). Not the Add/Remove Programs entry: Wine's rollback of a
# failed removal does not put it back, nor the product's InstallProperties,
# though the product stays installed (its features, its components) and a
# later removal removes it.
msi_installed() {
    local products='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products'
    local listing package code
    listing=$(registry query "$products")
    for package in "${MSI_PACKAGES[@]}"; do
        code=$(msi_product_code_of "$package")
        grep -qixF "$products\\$(packed_guid "$code")" <<<"$(keys_in_tree "$listing")" || continue
        echo "$code $(msiinfo export "$package" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')"
    done
}

msi_forget() {
    local installed package
    installed=$(msi_installed)
    for package in "${MSI_PACKAGES[@]}"; do
        if grep -qF "$(msi_product_code_of "$package") " <<<"$installed"; then
            msi_run "/x $(windows_path "$package") FORCEREMOVAL=1"
        fi
    done
    [ -z "$(msi_installed)" ] || fail "an earlier case's package could not be removed: $(msi_installed)"
}
