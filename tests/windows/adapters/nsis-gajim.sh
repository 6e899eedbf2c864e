# Gajim's own setup (win/misc/gajim.nsi of gajim 1.7.3, a real application's)
# with hotsync-conduit.nsh taken in by the documents' three lines
# (nsis_gajim_build.sh), for the case table: per machine, in
# $PROGRAMFILES\Gajim, two versions; its Add/Remove Programs entry is
# HKLM\...\Uninstall\Gajim. The shape it brings: its upgrade runs the earlier
# version's uninstaller first, in its install section (ExecWait '"$R3" /S
# _?=$INSTDIR', after the module's ConduitInstall), so that uninstaller's
# ConduitUninstall runs while the new setup has registered the conduit: it
# must not take the registration, the DLL or the tool (the module's lock
# holds it off, 1618, with nothing changed). Its uninstaller ends the
# application first (TaskKill) and removes the folder whole (RMDir /r).
# Needs: nsis_gajim
source "$(dirname "${BASH_SOURCE[0]}")/../nsis_adapter_lib.sh"
ADAPTER_FOLDER="C:\\Program Files\\Gajim"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
GAJIM_BUILD=$CONDUIT_BUILD/foreign-installers/nsis-gajim
GAJIM_KEY='HKCU\Software\Gajim'
GAJIM_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Gajim'

# Its shortcuts (Start menu for the user and for all, desktop, start-up)
# and its xmpp: handler go too, so that no case sees another's.
adapter_forget() {
    forget_remembered_folder
    local profile
    registry delete "$GAJIM_KEY" /f >/dev/null
    registry delete 'HKCU\Software\Classes\xmpp' /f >/dev/null
    registry delete "$GAJIM_UNINSTALL_KEY" /f >/dev/null
    rm -rf "$(linux_path "$ADAPTER_FOLDER")"
    profile=$(linux_path "$(nsis_profile_folder "")")
    rm -rf "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Gajim" \
        "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/Gajim.lnk" \
        "$profile/Desktop/Gajim.lnk" "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Gajim"
}

adapter_install() {
    foreign_nsis_run "$GAJIM_BUILD" "Gajim-1.7.3.exe /S"
}

adapter_upgrade() {
    foreign_nsis_run "$GAJIM_BUILD" "Gajim-1.7.4.exe /S"
}

adapter_uninstall() {
    foreign_nsis_uninstall Uninstall.exe
}

adapter_entry() {
    local entry
    entry=$(registry_tree "$GAJIM_UNINSTALL_KEY")
    [ -z "$entry" ] ||
        echo "$(value_in_tree "$entry" "$GAJIM_UNINSTALL_KEY" DisplayName) $(value_in_tree "$entry" "$GAJIM_UNINSTALL_KEY" UninstallString)"
}
