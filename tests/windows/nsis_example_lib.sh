# The example NSIS setup (examples/installer/setup.nsi): where it keeps
# what, and the readers of its install, for its own suite
# (wine_nsis_cases.sh) and for its adapter's checks of the case table's
# cases (setups/nsis.sh). Needs use_conduit_build.
source "$(dirname "${BASH_SOURCE[0]}")/nsis_adapter_lib.sh"
PRODUCT_KEY="HKLM\\Software\\$CONDUIT_FILE_NAME"
UNINSTALL_KEYS='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
UNINSTALL_KEY="$UNINSTALL_KEYS\\$CONDUIT_FILE_NAME"
DEFAULT_FOLDER="C:\\Program Files\\$CONDUIT_FILE_NAME"
UNINSTALLER="Uninstall $CONDUIT_FILE_NAME.exe"
# Where setup keeps the tool and CondMgr.dll, under the install folder.
TOOL_SUBFOLDER=$CONDUIT_TOOL

# A value of the entry.
entry_value() { # name
    value_in_tree "$(registry_tree "$UNINSTALL_KEY")" "$UNINSTALL_KEY" "$1"
}

# The Add/Remove Programs entries for the conduit, one install folder a line,
# from a listing of the uninstall keys (registry_tree).
installed_folders() { # listing
    local key
    while IFS= read -r key; do
        [[ "${key,,}" == *"\\${CONDUIT_FILE_NAME,,}" ]] || continue
        value_in_tree "$1" "$key" InstallLocation
    done < <(keys_in_tree "$1")
}

expect_installed_folders() { # expected what
    local uninstall
    uninstall=$(registry_tree "$UNINSTALL_KEYS")
    expect_eq "$(installed_folders "$uninstall")" "$1" "$2"
}

expect_install_folder_key() { # expected what
    local product
    product=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$(value_in_tree "$product" "$PRODUCT_KEY" InstallDir)" "$1" "$2"
}

expect_installed_in() { # Windows folder
    expect_setup_files_in "$1"
    local folder
    folder=$(linux_path "$1")
    [ ! -e "$folder/$CONDUIT_DLL.previous" ] || fail "the earlier DLL's copy left behind"
    local uninstall
    uninstall=$(registry_tree "$UNINSTALL_KEYS")
    expect_eq "$(installed_folders "$uninstall")" "$1" "Add/Remove Programs entry"
    expect_eq "$(value_in_tree "$uninstall" "$UNINSTALL_KEY" QuietUninstallString)" \
        "\"$1\\$UNINSTALLER\" /S" "quiet uninstall command"
    expect_install_folder_key "$1" "install folder key"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

# The uninstaller's own file, and then its folder, go a moment after it has
# ended: waits for that, as long as the uninstaller gives it.
await_removal() { # Windows folder
    local folder tries=0
    folder=$(linux_path "$1")
    while [ -e "$folder/$UNINSTALLER" ] || [ -e "$folder" ]; do
        [ $((tries += 1)) -le 300 ] || fail "left behind in $1: $(ls -AR "$folder")"
        sleep 0.2
    done
}

expect_uninstalled_from() { # Windows folder
    expect_eq "$STATUS" 0 "uninstaller exit status"
    await_removal "$1"
    expect_installed_folders "" "Add/Remove Programs entry removed"
    expect_install_folder_key "" "install folder key removed"
}

# A value of the product's key that setup never writes (the conduit's own
# settings), which a failed install and an uninstall must leave.
keep_a_setting() {
    registry add "$PRODUCT_KEY" /v Settings /d kept /f >/dev/null
}

expect_setting_kept() { # what
    local product
    product=$(registry_tree "$PRODUCT_KEY")
    expect_eq "$(value_in_tree "$product" "$PRODUCT_KEY" Settings)" kept "$1"
}
