# TigerVNC 1.12.0's Inno Setup script for its server (winvnc.iss.in),
# nobody here wrote it, with the conduit's include taken in as the guides
# say (inno_tigervnc_server_build.sh builds its 32-bit build into the
# conduit build's foreign-installers/inno_tigervnc_server), for the
# installer case table. Its AppId is its name; per machine. What it brings:
# - its own event functions beside the include's: an InitializeSetup that
#   shows a box with MsgBox, which /SUPPRESSMSGBOXES does not answer (only
#   SuppressibleMsgBox's): every run of setup waits for a person to press
#   OK, here box_probe (a deployment tool would wait for ever), and a
#   CurStepChanged(ssPostInstall) that edits its shortcuts through COM and
#   sets a value of its own in HKLM (SoftwareSASGeneration).
# - a [Dirs] entry outside the install folder ({sys}\config\systemprofile\
#   Desktop, which a fresh prefix does not have): a refused install must
#   leave neither it nor its Start menu folder.
# - [Run] entries that start its program and a service, on by default.
# - 64-bit install mode in its 64-bit build (-DWIN64), which the include
#   takes (inno_tigervnc_server_build.sh builds it); Wine's 32-bit prefix
#   cannot run it, so its 32-bit build is the one installed.
# Needs: inno_tigervnc_server
source "$(dirname "${BASH_SOURCE[0]}")/../inno_adapter_lib.sh"

WINVNC_SETUPS=$CONDUIT_BUILD/foreign-installers/inno_tigervnc_server
ADAPTER_FOLDER="C:\\Program Files\\TigerVNC Server"
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
INNO_UNINSTALL_KEYS=('HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TigerVNC Server_is1')
WINVNC_GROUP="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\TigerVNC Server"
WINVNC_DIRS_ENTRY="C:\\windows\\system32\\config\\systemprofile\\Desktop"
WINVNC_POLICIES='HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System'

adapter_forget() {
    local key folder
    for key in "${INNO_UNINSTALL_KEYS[@]}" "HKLM\\Software\\$CONDUIT_FILE_NAME"; do
        registry delete "$key" /f >/dev/null
    done
    registry delete "$WINVNC_POLICIES" /v SoftwareSASGeneration /f >/dev/null
    rm -rf "$(linux_path "$ADAPTER_FOLDER")" "$(linux_path "$WINVNC_GROUP")"
    # The [Dirs] entry's folders, as far as they are empty (the session's
    # prefix has none of them).
    folder=$(linux_path "$WINVNC_DIRS_ENTRY")
    rmdir "$folder" "${folder%/*}" "${folder%/*/*}" 2>/dev/null || true
}

# inno_run_setup's run, with its InitializeSetup's box answered.
winvnc_run_setup() { # setup
    local runner box
    rm -f "$WORK/setup.log"
    run_setup "$WINVNC_SETUPS" "$1 $INNO_QUIET /LOG=\"$(windows_path "$WORK/setup.log")\"" &
    runner=$!
    box=$(timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" Setup 150 press-ok | tr -d '\r' || true)
    wait "$runner" || true
    STATUS=$(tr -d '\r\n ' <"$WORK/setup.status" 2>/dev/null || true)
    [ -n "$STATUS" ] || fail "no exit status from $1"
    expect_contains "$box" "text: TigerVNC Windows Server is currently unmaintained and may not function correctly." \
        "its InitializeSetup's box"
}

adapter_install() {
    winvnc_run_setup tigervnc-winvnc-1.12.0.exe
}

adapter_upgrade() {
    winvnc_run_setup tigervnc-winvnc-1.12.1.exe
}

winvnc_sas_value() {
    local listing
    listing=$(registry_tree "$WINVNC_POLICIES")
    value_in_tree "$listing" "$WINVNC_POLICIES" SoftwareSASGeneration
}

# The script's own steps ran beside the include's: its [Dirs] entry, its
# shortcuts, and its post-install's value.
adapter_checks_install_to_the_default_folder_installed() {
    [ -d "$(linux_path "$WINVNC_DIRS_ENTRY")" ] || fail "no $WINVNC_DIRS_ENTRY ([Dirs])"
    [ -f "$(linux_path "$WINVNC_GROUP\\VNC Server (Service-Mode)\\Register VNC Service.lnk")" ] ||
        fail "no shortcuts in $WINVNC_GROUP"
    reading=$(winvnc_sas_value)
    expect_eq "$reading" 0x1 "SoftwareSASGeneration, set after the install"
}

# The case's first install starts where nothing of the script's is.
adapter_checks_failed_registration_undone_staged() {
    [ ! -e "$(linux_path "$WINVNC_DIRS_ENTRY")" ] || fail "$WINVNC_DIRS_ENTRY is there before the install"
}

# A first install rolled back leaves nothing the script wrote outside its
# folder: neither its [Dirs] entry nor its Start menu folder; its
# post-install did not run.
winvnc_nothing_written_outside() {
    local left=() file
    for file in "$WINVNC_DIRS_ENTRY" "$WINVNC_GROUP"; do
        [ ! -e "$(linux_path "$file")" ] || left+=("$file")
    done
    [ "${#left[@]}" = 0 ] || fail "left: ${left[*]}"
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
    local left=() file
    for file in "$WINVNC_DIRS_ENTRY" "$WINVNC_GROUP"; do
        [ ! -e "$(linux_path "$file")" ] || left+=("$file")
    done
    [ "${#left[@]}" = 0 ] || fail "left: ${left[*]}"
}
