# CPack's NSIS template (cmake-data 3.25.1), the setup every CMake project
# packs with cpack, filled for a project "Sample" with hotsync-conduit.nsh
# taken in by the guide's CMake lines (nsis_cpack_build.sh), for the case
# table: per machine (its .onInit makes an administrator's install an
# all-users one), in $PROGRAMFILES\Sample, two versions; its Add/Remove
# Programs entry is HKLM\...\Uninstall\Sample. The shapes it brings: the
# module's lines in the template's CPACK_NSIS_* places, its upgrade in place
# (CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF, as the guide says: ON runs
# the earlier uninstaller from .onInit, before any line of the module's),
# and names of its own beside the module's (VERSION, PATCH, INST_DIR;
# StrStr, Trim, AddToPath, IsNT, ...; MUI.nsh, Sections.nsh and
# WinMessages.nsh included).
# Needs: nsis_cpack
source "$(dirname "${BASH_SOURCE[0]}")/../nsis_adapter_lib.sh"
ADAPTER_FOLDER="C:\\Program Files\\Sample"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
CPACK_BUILD=$CONDUIT_BUILD/foreign-installers/nsis-cpack
CPACK_KEY='HKLM\Software\Sample Authors'
CPACK_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sample'

# Its Start menu folder goes too, so that no case sees another's.
adapter_forget() {
    forget_remembered_folder
    registry delete "$CPACK_KEY" /f >/dev/null
    registry delete "$CPACK_UNINSTALL_KEY" /f >/dev/null
    rm -rf "$(linux_path "$ADAPTER_FOLDER")" \
        "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sample"
}

adapter_install() {
    foreign_nsis_run "$CPACK_BUILD" "Sample-1.0.0-win32.exe /S"
}

adapter_upgrade() {
    foreign_nsis_run "$CPACK_BUILD" "Sample-1.1.0-win32.exe /S"
}

adapter_uninstall() {
    foreign_nsis_uninstall Uninstall.exe
}

adapter_entry() {
    local entry
    entry=$(registry_tree "$CPACK_UNINSTALL_KEY")
    [ -z "$entry" ] ||
        echo "$(value_in_tree "$entry" "$CPACK_UNINSTALL_KEY" DisplayName) $(value_in_tree "$entry" "$CPACK_UNINSTALL_KEY" UninstallString)"
}
