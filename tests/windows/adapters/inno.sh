# The example Inno Setup setup (examples/installer/setup.iss) for the
# installer case table: the build's two versions of it, the entry of its
# AppId (the conduit's upgrade code).
source "$(dirname "${BASH_SOURCE[0]}")/../inno_adapter_lib.sh"

ADAPTER_FOLDER="C:\\Program Files\\$CONDUIT_FILE_NAME"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
INNO_UNINSTALL_KEYS=("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$CONDUIT_UPGRADE_CODE}_is1")

adapter_forget() {
    forget_example_installs
}

adapter_install() {
    inno_run_setup "$INSTALLERS" conduit-setup-inno.exe
}

adapter_upgrade() {
    inno_run_setup "$INSTALLERS" conduit-setup-inno-next.exe
}
