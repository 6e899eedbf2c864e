# The example Windows Installer package (examples/installer/package.wxs) for
# the case table (wine_table_cases.sh): msiexec /i and /x, silent, as
# deployment tools run it; the next version's package for the upgrade.
# Not: failed_upgrade_keeps_the_earlier_install: Wine's msiexec does not roll back the
# earlier version's removal (RemoveExistingProducts) when the upgrade fails, so its files cannot
# come back here; what msiexec runs in that rollback is held by the MSI suite's
# failed_upgrade_registers_the_earlier_version_again.
source "$(dirname "${BASH_SOURCE[0]}")/../msi_example_lib.sh"
ADAPTER_FOLDER=$DEFAULT_FOLDER
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL_FOLDER"
MSI_PACKAGES=("$INSTALLERS/package.msi" "$INSTALLERS/package-next.msi" "$INSTALLERS/package-rebuilt.msi")
source "$(dirname "${BASH_SOURCE[0]}")/../msi_adapter_lib.sh"

# And what an NSIS or Inno Setup case of the session may have left of the
# same conduit.
adapter_forget() {
    msi_forget
    forget_example_installs
}

# What the package's own suite (wine_msi_cases.sh) checks of the table's
# scenarios beyond the table, at their moments. The table reads the product
# as Windows Installer keeps it; these read its Add/Remove Programs entry too.

# The wrapper's log of the last run, whole; a run that left none fails the
# check.
msi_run_tool_log() {
    [ -f "$MSI_TOOL_LOG" ] || fail "no log $MSI_TOOL_LOG"
    tr -d '\r' <"$MSI_TOOL_LOG"
}

# Nothing of the install is left, no folder and no entry.
expect_nothing_of_the_install() {
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "files left behind: $(ls -AR "$(linux_path "$ADAPTER_FOLDER")")"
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
    expect_removed_from "$ADAPTER_FOLDER"
}

# Nothing to unregister: tarnset answers 3, says what may remain, and the
# removal goes on.
adapter_checks_uninstall_after_hotsync_is_gone_removed() {
    expect_removed_from "$ADAPTER_FOLDER"
    local log
    log=$(msi_run_tool_log)
    expect_contains "$log" $'Error: Conduit Manager, unable to access registry!\nexit status 3\nNo HotSync installation found: nothing was unregistered. A registration may remain if the HotSync settings were kept.' \
        "tarnset's message and status in the log"
}
