# hexchat 2.16.1's Inno Setup script, nobody here wrote it, with the
# conduit's include taken in as the guides say
# (inno_hexchat_build.sh builds it into the conduit build's
# foreign-installers/inno-hexchat), for the installer case table. Its
# AppId is its name. With PrivilegesRequired=none its entry is in HKLM when
# an administrator runs it (as here), else in HKCU. Its upgrade runs the
# earlier version's uninstaller first, which the include turns away while
# it keeps the earlier files aside.
# Needs: inno_hexchat
source "$(dirname "${BASH_SOURCE[0]}")/../inno_adapter_lib.sh"

HEXCHAT_SETUPS=$CONDUIT_BUILD/foreign-installers/inno-hexchat
ADAPTER_FOLDER="C:\\Program Files\\HexChat"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
INNO_UNINSTALL_KEYS=('HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\HexChat_is1'
    'HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\HexChat_is1')

adapter_forget() {
    local key
    for key in "${INNO_UNINSTALL_KEYS[@]}" "HKLM\\Software\\$CONDUIT_FILE_NAME" 'HKCR\irc' 'HKCR\.hct'; do
        registry delete "$key" /f >/dev/null
    done
    rm -rf "$(linux_path "$ADAPTER_FOLDER")"
}

adapter_install() {
    inno_run_setup "$HEXCHAT_SETUPS" HexChat-2.16.1_x86.exe
}

adapter_upgrade() {
    inno_run_setup "$HEXCHAT_SETUPS" HexChat-2.16.2_x86.exe
}
