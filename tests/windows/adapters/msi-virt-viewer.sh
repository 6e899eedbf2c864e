# virt-viewer 11.0's virt-viewer.wxs.in (the remote desktop viewer; its
# own build runs wixl, with wixl-heat's list of its files as a second
# source), with the MSI module's lines from the guide, as
# msi_foreign_build.sh built it for the conduit (first and next version),
# for the case table (wine_table_cases.sh): msiexec /i and /x, silent. The
# shape it brings: a folder other than the default. Installed and upgraded
# with INSTALLDIR on the command line, as a deployment tool gives it, and
# removed without it by a package that has no search of its own for its
# folder (its default is "VirtViewer v11.0", named after its version): the
# removal finds the folder through the module's remembered folder alone.
# Its own Upgrade table, whose removal of the earlier version it schedules
# after InstallValidate, is moved inside the transaction by finish-msi.sh.
# Needs: msi_virt_viewer
# Not: failed_upgrade_keeps_the_earlier_install: Wine's msiexec does not roll back the
# earlier version's removal (RemoveExistingProducts) when the upgrade fails, so its files cannot
# come back here. Nor does its rollback run the module's UndoUpgradeRegistration for this
# package (msiexec's log names RegisterConduit twice, no undo action): the module runs it on
# MajorUpgrade's WIX_UPGRADE_DETECTED, and this source's own Upgrade table sets
# OLDERVERSIONBEINGUPGRADED instead.
# Not: uninstall_during_a_synchronisation: once Wine's msiexec has rolled back the refused
# removal, the package's registry values (the module's remembered folder among them) and its
# record of the product are gone: the removal run again is taken for a product not installed,
# resolves the default folder, finds no tool there (Wine's msiexec reports an action that cannot
# start as done) and ends 0 with the conduit registered. Windows Installer's rollback restores
# both. The refusal during a synchronisation is held by the other MSI adapters' same case.
VIRT_VIEWER_PARENT="C:\\Program Files\\Remote Viewers"
ADAPTER_FOLDER="$VIRT_VIEWER_PARENT\\VirtViewer"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL_FOLDER"
DEFAULT_VIRT_VIEWER_FOLDER="C:\\Program Files\\VirtViewer v11.0"
MSI_PACKAGES=("$CONDUIT_BUILD/msi-virt-viewer/first/virt-viewer.msi"
    "$CONDUIT_BUILD/msi-virt-viewer/next/virt-viewer.msi")
source "$(dirname "${BASH_SOURCE[0]}")/../msi_adapter_lib.sh"

adapter_install() {
    msi_run "/i $(windows_path "${MSI_PACKAGES[0]}") INSTALLDIR=\"$ADAPTER_FOLDER\""
}

adapter_upgrade() {
    msi_run "/i $(windows_path "${MSI_PACKAGES[1]}") INSTALLDIR=\"$ADAPTER_FOLDER\""
}

adapter_forget() {
    msi_forget
    rm -rf "$(linux_path "$VIRT_VIEWER_PARENT")" "$(linux_path "$DEFAULT_VIRT_VIEWER_FOLDER")"
}

# Nothing was ever made in the default folder: every run went to the
# folder given at the installation, the removals included.
expect_default_folder_untouched() {
    [ ! -e "$(linux_path "$DEFAULT_VIRT_VIEWER_FOLDER")" ] ||
        fail "made in the default folder: $(ls -AR "$(linux_path "$DEFAULT_VIRT_VIEWER_FOLDER")")"
}
adapter_checks_nothing_left_at_the_end_removed() {
    expect_default_folder_untouched
}
adapter_checks_uninstall_after_hotsync_is_gone_removed() {
    expect_default_folder_untouched
}
