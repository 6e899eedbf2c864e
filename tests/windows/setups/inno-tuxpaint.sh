# What the case table's runs of Tux Paint's setup (inno-tuxpaint.txt) check
# beyond the table, at the kit's moments (wine_setup_cases.sh runs them):
# what the script writes outside its folder: its Start menu folder
# ({commonprograms}\{groupname}) with the [INI] entry's shortcut, and its
# desktop icon (the task is on by default).
TUXPAINT_GROUP="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tux Paint"
TUXPAINT_WEB_SHORTCUT="$TUXPAINT_GROUP\\Tux Paint on the Web.url"
TUXPAINT_DESKTOP_ICON="C:\\users\\Public\\Desktop\\Tux Paint.lnk"

# And what a case leaves beside the kit's own removal: those files.
setup_forget() {
    rm -rf "$(linux_path "$TUXPAINT_GROUP")"
    rm -f "$(linux_path "$TUXPAINT_DESKTOP_ICON")"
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
