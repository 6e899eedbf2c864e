# phodav 3.0's chezdav.wxs.in (the WebDAV server chezdav; its own build
# runs wixl), with the MSI module's lines from the guide, as
# msi_foreign_build.sh built it for the conduit (first and next version),
# for the case table (wine_table_cases.sh): msiexec /i and /x, silent. The
# shape it brings: a source that is not per machine (its <Package> has no
# InstallScope, nor any ALLUSERS), which finish-msi.sh refuses at the build
# naming InstallScope (msi_foreign_build.sh checks it), installed here with
# the guide's fix, InstallScope="perMachine". Its own Upgrade table, whose
# removal of the earlier version it schedules after InstallFinalize, is
# moved inside the transaction by finish-msi.sh.
# Needs: msi_chezdav
# Not: failed_upgrade_keeps_the_earlier_install: Wine's msiexec does not roll back the
# earlier version's removal (RemoveExistingProducts) when the upgrade fails, so its files cannot
# come back here. Nor does its rollback run the module's UndoUpgradeRegistration for this
# package (msiexec's log names RegisterConduit twice, no undo action): the module runs it on
# MajorUpgrade's WIX_UPGRADE_DETECTED, and this source's own Upgrade table sets
# OLDERVERSIONBEINGUPGRADED instead.
ADAPTER_FOLDER="C:\\Program Files\\chezdav"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL_FOLDER"
MSI_PACKAGES=("$CONDUIT_BUILD/msi-chezdav/first/chezdav.msi" "$CONDUIT_BUILD/msi-chezdav/next/chezdav.msi")
source "$(dirname "${BASH_SOURCE[0]}")/../msi_adapter_lib.sh"

adapter_forget() {
    msi_forget
    rm -rf "$(linux_path "$ADAPTER_FOLDER")"
}
