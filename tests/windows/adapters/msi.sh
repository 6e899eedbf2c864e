# The example Windows Installer package (examples/installer/package.wxs) for
# the case table (wine_table_cases.sh): msiexec /i and /x, silent, as
# deployment tools run it; the next version's package for the upgrade.
# Not: failed_upgrade_keeps_the_earlier_install: Wine's msiexec does not roll back the
# earlier version's removal (RemoveExistingProducts) when the upgrade fails, so its files cannot
# come back here; what msiexec runs in that rollback is held by the MSI suite's
# failed_upgrade_registers_the_earlier_version_again.
ADAPTER_FOLDER="C:\\Program Files\\$CONDUIT_FILE_NAME"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL_FOLDER"
MSI_PACKAGES=("$INSTALLERS/package.msi" "$INSTALLERS/package-next.msi" "$INSTALLERS/package-rebuilt.msi")
source "$(dirname "${BASH_SOURCE[0]}")/../msi_adapter_lib.sh"

# And what an NSIS or Inno Setup case of the session may have left of the
# same conduit.
adapter_forget() {
    msi_forget
    forget_example_installs
}
