# The example NSIS setup (examples/installer/setup.nsi) for the case table
# (wine_table_cases.sh): run silently as deployment tools run it, the
# uninstall through its entry's QuietUninstallString.
source "$(dirname "${BASH_SOURCE[0]}")/../nsis_adapter_lib.sh"
ADAPTER_FOLDER="C:\\Program Files\\$CONDUIT_FILE_NAME"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
NSIS_UNINSTALL_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$CONDUIT_FILE_NAME"
NSIS_LOG=

adapter_forget() {
    forget_example_installs
}

adapter_install() {
    NSIS_LOG=$WORK/setup.log
    run_setup "$INSTALLERS" "conduit-setup.exe /S /LOG=$(windows_path "$NSIS_LOG")"
}

adapter_upgrade() {
    NSIS_LOG=$WORK/setup.log
    run_setup "$INSTALLERS" "conduit-setup-next.exe /S /LOG=$(windows_path "$NSIS_LOG")"
}

# The command as the entry has it; the uninstaller's own file and its folder
# go a moment after it has ended, which a removal waits for.
adapter_uninstall() {
    local command tries=0
    command=$(value_in_tree "$(registry_tree "$NSIS_UNINSTALL_KEY")" "$NSIS_UNINSTALL_KEY" QuietUninstallString)
    NSIS_LOG=$(temp_folder)/$CONDUIT_UNINSTALL_LOG
    run_setup "$WORK" "${command:?no quiet uninstall command in $NSIS_UNINSTALL_KEY}"
    [ "$STATUS" = 0 ] || return 0
    while [ -e "$(linux_path "$ADAPTER_FOLDER")" ] && [ $((tries += 1)) -le 300 ]; do sleep 0.2; done
}

adapter_entry() {
    local entry
    entry=$(registry_tree "$NSIS_UNINSTALL_KEY")
    [ -z "$entry" ] ||
        echo "$(value_in_tree "$entry" "$NSIS_UNINSTALL_KEY" DisplayVersion) $(value_in_tree "$entry" "$NSIS_UNINSTALL_KEY" InstallLocation)"
}

# Setup's own log, in place of the lib's.
adapter_log() {
    tr -d '\r' <"$NSIS_LOG" 2>/dev/null | tail -n 20 || true
}
