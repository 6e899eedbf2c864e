# What the case table's adapters for Windows Installer packages share
# (adapters/msi.sh, adapters/msi-sample.sh): msiexec run as a deployment
# tool runs it, the product as Windows Installer lists it, and the statuses.
# An adapter sets MSI_DISPLAY_NAME and MSI_PACKAGES (the packages it
# installs, by their Linux paths, the first version first) before it
# sources this.
MSI_TOOL_LOG=
source "$(dirname "${BASH_SOURCE[0]}")/msi_log_lib.sh"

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

adapter_install() {
    msi_run "/i $(windows_path "${MSI_PACKAGES[0]}")"
}

adapter_upgrade() {
    msi_run "/i $(windows_path "${MSI_PACKAGES[1]}")"
}

# By the package that installed the product, as a deployment tool removes
# what it installed (Wine's msiexec no longer knows a product by its code
# once a removal of it has failed and been rolled back).
adapter_uninstall() {
    local code package
    code=$(msi_installed | head -n 1 | cut -d ' ' -f 1)
    for package in "${MSI_PACKAGES[@]}"; do
        [ "$(msi_product_code_of "$package")" = "$code" ] && break
    done
    msi_run "/x $(windows_path "$package")"
}

adapter_entry() {
    msi_installed
}

adapter_log() {
    tr -d '\r' <"$MSI_TOOL_LOG" 2>/dev/null | tail -n 20 || true
}

# Wine's msiexec ends a failed installation or removal with 1627, where
# Windows gives 1603.
adapter_status() { # cause
    case "$1" in
    done | uninstall_no_hotsync) echo 0 ;;
    busy | failed | uninstall_busy) echo 1603 1627 ;;
    esac
}
