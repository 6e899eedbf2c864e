# Modern UI's Basic.nsi (nsis-doc) with hotsync-conduit.nsh taken in as the
# documents say (nsis_module_snippets.sh), for the case table: per user, in
# $LOCALAPPDATA\Modern UI Test. It writes no Add/Remove Programs entry, so
# its install is known by its uninstaller in that folder. (Its folder's
# value under HKCU, which its next run reads, outlives its uninstall:
# DeleteRegKey /ifempty keeps a key that holds a value.)
# Needs: nsis_foreign
source "$(dirname "${BASH_SOURCE[0]}")/../nsis_adapter_lib.sh"
ADAPTER_FOLDER="$(nsis_profile_folder AppData/Local)\\Modern UI Test"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
BASIC_KEY='HKEY_CURRENT_USER\Software\Modern UI Test'

adapter_forget() {
    forget_remembered_folder
    registry delete "$BASIC_KEY" /f >/dev/null
    rm -rf "$(linux_path "$ADAPTER_FOLDER")"
}

adapter_install() {
    foreign_nsis_install Basic
}

adapter_upgrade() {
    foreign_nsis_install Basic
}

adapter_uninstall() {
    foreign_nsis_uninstall Uninstall.exe
}

adapter_entry() {
    [ ! -f "$(linux_path "$ADAPTER_FOLDER")/Uninstall.exe" ] || echo "$ADAPTER_FOLDER\\Uninstall.exe"
}
