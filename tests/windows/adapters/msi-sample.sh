# msitools' SampleMachine.wxs with the MSI module's lines from the guide, as
# msi_sample_build.sh built it for the conduit (first and next version), for
# the case table (wine_table_cases.sh): msiexec /i and /x, silent. The sample
# installs to Program Files\SampleApp: the build moved it from its user's
# LocalAppDataFolder, which the module's folder rule refuses.
# Needs: msi_sample
# Not: failed_upgrade_keeps_the_earlier_install: Wine's msiexec does not roll back the
# earlier version's removal (RemoveExistingProducts) when the upgrade fails, so its files cannot
# come back here; what msiexec runs in that rollback is held by the MSI suite's
# failed_upgrade_registers_the_earlier_version_again.
ADAPTER_FOLDER="C:\\Program Files\\SampleApp"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL_FOLDER"
MSI_PACKAGES=("$CONDUIT_BUILD/msi-sample/first/SampleMachine.msi" "$CONDUIT_BUILD/msi-sample/next/SampleMachine.msi")
source "$(dirname "${BASH_SOURCE[0]}")/../msi_adapter_lib.sh"

adapter_forget() {
    msi_forget
    registry delete 'HKCU\Software\Example\SampleApp' /f >/dev/null
    rm -rf "$(linux_path "$ADAPTER_FOLDER")"
}
