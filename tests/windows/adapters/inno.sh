# The example Inno Setup setup (examples/installer/setup.iss) for the
# installer case table: the build's two versions of it, the entry of its
# AppId (the conduit's upgrade code).
source "$(dirname "${BASH_SOURCE[0]}")/../inno_adapter_lib.sh"

ADAPTER_FOLDER="C:\\Program Files\\$CONDUIT_FILE_NAME"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
INNO_UNINSTALL_KEYS=("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$CONDUIT_UPGRADE_CODE}_is1")

adapter_forget() {
    registry delete "HKLM\\Software\\$CONDUIT_FILE_NAME" /f >/dev/null
    registry delete "${INNO_UNINSTALL_KEYS[0]}" /f >/dev/null
    # And what an NSIS case of the session may have left, which setup refuses.
    registry delete "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$CONDUIT_FILE_NAME" /f >/dev/null
    rm -rf "$(linux_path "$ADAPTER_FOLDER")"
}

adapter_install() {
    inno_run_setup "$INSTALLERS" conduit-setup-inno.exe
}

adapter_upgrade() {
    inno_run_setup "$INSTALLERS" conduit-setup-inno-next.exe
}
