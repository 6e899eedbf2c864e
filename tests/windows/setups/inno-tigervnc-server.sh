# What the case table's runs of TigerVNC Server's setup
# (inno-tigervnc-server.txt) need and check beyond the table, at the kit's
# moments (wine_setup_cases.sh runs them): its InitializeSetup's box
# answered at every run, and what the script writes outside its folder.
WINVNC_GROUP="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\TigerVNC Server"
WINVNC_DIRS_ENTRY="C:\\windows\\system32\\config\\systemprofile\\Desktop"
WINVNC_POLICIES='HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System'
WINVNC_BOX="text: TigerVNC Windows Server is currently unmaintained and may not function correctly."

# And what a case leaves beside the kit's own removal: its post-install's
# value, its Start menu folder and the [Dirs] entry's folders, as far as
# they are empty (the session's prefix has none of them).
setup_forget() {
    local folder
    registry delete "$WINVNC_POLICIES" /v SoftwareSASGeneration /f >/dev/null
    rm -rf "$(linux_path "$WINVNC_GROUP")"
    folder=$(linux_path "$WINVNC_DIRS_ENTRY")
    rmdir "$folder" "${folder%/*}" "${folder%/*/*}" 2>/dev/null || true
}

# Every setup's box, pressed as a person would, while the kit runs; each
# box's text goes to $WORK/boxes. A probe still waiting when the kit ends is
# stopped (timeout passes the signal on to it).
setup_beside_the_kit() { # kit's process
    local probe
    : >"$WORK/boxes"
    while kill -0 "$1" 2>/dev/null; do
        timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" Setup 150 press-ok >"$WORK/box" 2>/dev/null &
        probe=$!
        while kill -0 "$1" 2>/dev/null && kill -0 "$probe" 2>/dev/null; do
            sleep 0.2
        done
        if kill -0 "$probe" 2>/dev/null; then kill "$probe" 2>/dev/null || true; fi
        wait "$probe" || true
        tr -d '\r' <"$WORK/box" | grep '^text: ' >>"$WORK/boxes" || true
    done
}

# Each box answered so far was InitializeSetup's, and one was: no other box
# went unseen by a check. The probe writes what it saw when it ends, which
# may be a moment after the run it answered: the first is waited for.
expect_only_its_own_box() {
    local boxes texts tries=0
    while [ ! -s "$WORK/boxes" ] && [ "$tries" -lt 100 ]; do
        sleep 0.2
        tries=$((tries + 1))
    done
    boxes=$(cat "$WORK/boxes")
    texts=$(sort -u <<<"$boxes")
    expect_eq "$texts" "$WINVNC_BOX" "the boxes answered"
}

winvnc_sas_value() {
    local listing
    listing=$(registry_tree "$WINVNC_POLICIES")
    value_in_tree "$listing" "$WINVNC_POLICIES" SoftwareSASGeneration
}

# The script's own steps ran beside the include's: its box, its [Dirs]
# entry, its shortcuts, and its post-install's value.
adapter_checks_install_to_the_default_folder_installed() {
    expect_only_its_own_box
    [ -d "$(linux_path "$WINVNC_DIRS_ENTRY")" ] || fail "no $WINVNC_DIRS_ENTRY ([Dirs])"
    [ -f "$(linux_path "$WINVNC_GROUP\\VNC Server (Service-Mode)\\Register VNC Service.lnk")" ] ||
        fail "no shortcuts in $WINVNC_GROUP"
    reading=$(winvnc_sas_value)
    expect_eq "$reading" 0x1 "SoftwareSASGeneration, set after the install"
}

adapter_checks_upgrade_upgraded() {
    expect_only_its_own_box
}

# The case's first install starts where nothing of the script's is.
adapter_checks_failed_registration_undone_staged() {
    [ ! -e "$(linux_path "$WINVNC_DIRS_ENTRY")" ] || fail "$WINVNC_DIRS_ENTRY is there before the install"
}

# Only its own box was shown, and neither its [Dirs] entry nor its Start
# menu folder is there.
winvnc_entries_gone() {
    local left=() file
    expect_only_its_own_box
    for file in "$WINVNC_DIRS_ENTRY" "$WINVNC_GROUP"; do
        [ ! -e "$(linux_path "$file")" ] || left+=("$file")
    done
    [ "${#left[@]}" = 0 ] || fail "left: ${left[*]}"
}

# A first install rolled back leaves nothing the script wrote outside its
# folder: neither its [Dirs] entry nor its Start menu folder; its
# post-install did not run.
winvnc_nothing_written_outside() {
    winvnc_entries_gone
    reading=$(winvnc_sas_value)
    expect_eq "$reading" "" "SoftwareSASGeneration"
}

adapter_checks_failed_registration_undone_refused() {
    winvnc_nothing_written_outside
}

adapter_checks_busy_install_refused_with_nothing_changed_refused() {
    winvnc_nothing_written_outside
}

# Its uninstall takes its [Dirs] entry and its shortcuts with it.
adapter_checks_nothing_left_at_the_end_removed() {
    winvnc_entries_gone
}
