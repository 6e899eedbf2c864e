# Tux Paint 0.9.28's Inno Setup script, nobody here wrote it, with the
# conduit's include taken in as the guides say (inno_tuxpaint_build.sh
# builds its 32-bit target into the conduit build's
# foreign-installers/inno_tuxpaint), for the installer case table. Its
# AppId is its name; per machine (an administrator runs it), so its entry
# and its own values are in HKLM. What it brings:
# - its own [INI] entry, written outside the install folder: the
#   "Tux Paint on the Web" shortcut (.url) in its Start menu folder, which
#   only its [UninstallDelete] removes. A refused install must leave neither
#   that file nor the folder (its icons are there too).
# - an upgrade that runs the earlier version's uninstaller first
#   (ForceUninstallOldInstallation, for an earlier version below 0.9.28,
#   silently with /VERYSILENT): the table's upgrade goes from 0.9.27, and
#   the include turns that uninstaller away while it keeps the earlier files
#   aside, so a failed upgrade keeps the earlier install.
# - 64-bit install mode in its default target, x86_64, which the include
#   takes (inno_tuxpaint_build.sh builds it); Wine's 32-bit prefix cannot
#   run it, so its i686 target is the one installed.
# Needs: inno_tuxpaint
source "$(dirname "${BASH_SOURCE[0]}")/../inno_adapter_lib.sh"

TUXPAINT_SETUPS=$CONDUIT_BUILD/foreign-installers/inno_tuxpaint
ADAPTER_FOLDER="C:\\Program Files\\TuxPaint"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
INNO_UNINSTALL_KEYS=('HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tux Paint_is1')
# Its Start menu folder ({commonprograms}\{groupname}), with the [INI]
# entry's shortcut, and its desktop icon (the task is on by default).
TUXPAINT_GROUP="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tux Paint"
TUXPAINT_WEB_SHORTCUT="$TUXPAINT_GROUP\\Tux Paint on the Web.url"
TUXPAINT_DESKTOP_ICON="C:\\users\\Public\\Desktop\\Tux Paint.lnk"

adapter_forget() {
    local key
    for key in "${INNO_UNINSTALL_KEYS[@]}" "HKLM\\Software\\$CONDUIT_FILE_NAME" 'HKLM\Software\TuxPaint'; do
        registry delete "$key" /f >/dev/null
    done
    rm -rf "$(linux_path "$ADAPTER_FOLDER")" "$(linux_path "$TUXPAINT_GROUP")"
    rm -f "$(linux_path "$TUXPAINT_DESKTOP_ICON")"
}

adapter_install() {
    inno_run_setup "$TUXPAINT_SETUPS" tuxpaint-0.9.27-windows-sdl2.0-i686-installer.exe
}

adapter_upgrade() {
    inno_run_setup "$TUXPAINT_SETUPS" tuxpaint-0.9.28-windows-sdl2.0-i686-installer.exe
}

# Installed as the script says: the [INI] entry's shortcut, with the
# script's address, in its Start menu folder.
adapter_checks_install_to_the_default_folder_installed() {
    local shortcut
    shortcut=$(tr -d '\r' <"$(linux_path "$TUXPAINT_WEB_SHORTCUT")")
    expect_contains "$shortcut" $'[InternetShortcut]\nURL=http://www.tuxpaint.org/?lang=' "the [INI] entry's shortcut"
}

# A first install rolled back leaves nothing the script wrote outside its
# folder either: neither the [INI] entry's shortcut nor its Start menu
# folder, nor its own values.
tuxpaint_nothing_written_outside() {
    local left=() file
    for file in "$TUXPAINT_WEB_SHORTCUT" "$TUXPAINT_GROUP" "$TUXPAINT_DESKTOP_ICON"; do
        [ ! -e "$(linux_path "$file")" ] || left+=("$file")
    done
    [ "${#left[@]}" = 0 ] || fail "left: ${left[*]} (in the Start menu folder: $(ls -A "$(linux_path "$TUXPAINT_GROUP")" 2>/dev/null || true))"
    reading=$(registry_tree 'HKLM\Software\TuxPaint')
    expect_eq "$reading" "" "Tux Paint's own values"
}

adapter_checks_failed_registration_undone_refused() {
    tuxpaint_nothing_written_outside
}

adapter_checks_busy_install_refused_with_nothing_changed_refused() {
    tuxpaint_nothing_written_outside
}

# Its uninstall removes what the [INI] entry wrote ([UninstallDelete]).
adapter_checks_nothing_left_at_the_end_removed() {
    tuxpaint_nothing_written_outside
}
