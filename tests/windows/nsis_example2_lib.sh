# nsis-doc's example2.nsi with hotsync-conduit.nsh taken in as the documents
# say (nsis_module_snippets.sh), for the module's suite
# (wine_nsis_module_cases.sh; the table runs it from setups/nsis-example2.txt):
# per machine, in $PROGRAMFILES\Example2, with an Add/Remove Programs entry
# of its own (no version, no install location: the entry is its uninstall
# command).
source "$(dirname "${BASH_SOURCE[0]}")/nsis_adapter_lib.sh"
ADAPTER_FOLDER="C:\\Program Files\\Example2"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
EXAMPLE2_KEY='HKLM\Software\NSIS_Example2'
EXAMPLE2_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Example2'

adapter_forget() {
    forget_remembered_folder
    registry delete "$EXAMPLE2_KEY" /f >/dev/null
    registry delete "$EXAMPLE2_UNINSTALL_KEY" /f >/dev/null
    rm -rf "$(linux_path "$ADAPTER_FOLDER")"
}

adapter_install() {
    foreign_nsis_install example2
}

adapter_upgrade() {
    foreign_nsis_install example2
}

adapter_uninstall() {
    foreign_nsis_uninstall uninstall.exe
}

adapter_entry() {
    local entry
    entry=$(registry_tree "$EXAMPLE2_UNINSTALL_KEY")
    [ -z "$entry" ] ||
        echo "$(value_in_tree "$entry" "$EXAMPLE2_UNINSTALL_KEY" DisplayName) $(value_in_tree "$entry" "$EXAMPLE2_UNINSTALL_KEY" UninstallString)"
}
