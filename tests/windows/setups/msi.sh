# What the example package's own suite (wine_msi_cases.sh) checks of the
# table's scenarios beyond the table, at the kit's moments of them
# (wine_setup_cases.sh runs them): the last run's STATUS, MSI_TOOL_LOG (the
# wrapper's log) and SETUP_FOLDER are the kit's. The kit reads the product
# as the sheet detects it; these read its Add/Remove Programs entry too.
source "$(dirname "${BASH_SOURCE[0]}")/../msi_example_lib.sh"
MSI_PACKAGES=("$INSTALLERS/package.msi" "$INSTALLERS/package-next.msi" "$INSTALLERS/package-rebuilt.msi")

# What a case of another suite of the session may have left of the conduit:
# a product of these packages, an NSIS or Inno Setup install.
setup_forget() {
    msi_forget
    forget_example_installs
}

# The wrapper's log of the last run, whole; a run that left none fails the
# check.
msi_run_tool_log() {
    [ -f "$MSI_TOOL_LOG" ] || fail "no log $MSI_TOOL_LOG"
    tr -d '\r' <"$MSI_TOOL_LOG"
}

# Nothing of the install is left, no folder and no entry.
expect_nothing_of_the_install() {
    [ ! -e "$(linux_path "$SETUP_FOLDER")" ] ||
        fail "files left behind: $(ls -AR "$(linux_path "$SETUP_FOLDER")")"
    expect_installed_products "" "no Add/Remove Programs entry"
}

# The tool made part of the registration, then failed: the wrapper removed
# it again, and the installation rolled back.
adapter_checks_failed_registration_undone_refused() {
    expect_nothing_of_the_install
    local log
    log=$(msi_run_tool_log)
    expect_contains "$log" "Undoing the registration: " "the undoing run in the log"
}

# The log says why; nothing was registered, so the rollback runs no
# removal, which would take the other install's registration now that the
# synchronisation has ended.
adapter_checks_busy_install_refused_with_nothing_changed_refused() {
    expect_nothing_of_the_install
    local log started
    log=$(msi_run_tool_log)
    expect_contains "$log" $'Error: HotSync in progress!\nexit status 2' "tarnset's message and status in the log"
    started=$(actions_started)
    expect_not_contains "$started" "Undo" "no undo run in the rollback"
}

adapter_checks_uninstall_during_a_synchronisation_refused() {
    local log
    log=$(msi_run_tool_log)
    expect_contains "$log" $'Error: HotSync in progress!\nexit status 2' "tarnset's message and status in the log"
}

adapter_checks_uninstall_during_a_synchronisation_removed() {
    expect_removed_from "$SETUP_FOLDER"
}

# Nothing to unregister: tarnset answers 3, says what may remain, and the
# removal goes on.
adapter_checks_uninstall_after_hotsync_is_gone_removed() {
    expect_removed_from "$SETUP_FOLDER"
    local log
    log=$(msi_run_tool_log)
    expect_contains "$log" $'Error: Conduit Manager, unable to access registry!\nexit status 3\nNo HotSync installation found: nothing was unregistered. A registration may remain if the HotSync settings were kept.' \
        "tarnset's message and status in the log"
}
