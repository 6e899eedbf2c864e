# The example Windows Installer package (examples/installer/package.wxs):
# where it installs, how Add/Remove Programs lists it and what msiexec's log
# says of its actions, for its own suite (wine_msi_cases.sh) and for its
# adapter's checks of the case table's cases (adapters/msi.sh). Needs
# use_conduit_build.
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
