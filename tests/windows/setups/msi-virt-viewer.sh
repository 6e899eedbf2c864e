# What the case table's runs of virt-viewer's package (msi-virt-viewer.txt)
# check beyond the table, at the kit's moments (wine_setup_cases.sh runs
# them): nothing was ever made in the package's default folder, every run
# went to the folder given at the installation, the removals included.
DEFAULT_VIRT_VIEWER_FOLDER="C:\\Program Files\\VirtViewer v11.0"

# And what a case leaves beside the kit's own removal: the folder's parent,
# and the default folder should a run have made it.
setup_forget() {
    rm -rf "$(linux_path "C:\\Program Files\\Remote Viewers")" "$(linux_path "$DEFAULT_VIRT_VIEWER_FOLDER")"
}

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
