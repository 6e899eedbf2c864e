# What the Wine case scripts share: the Wine session, Windows and Linux
# paths, runs of Windows programs (tarnset.exe, setups, reg), the warning
# box as a user sees it, and the footer that runs one case. A case script
# sources this file and ends with `run_wine_case "$1"`.
# Needs WINE_SESSIONS_DIR (from wine_session.sh), WINDOWS_BUILD (the build
# folder with tarnset.exe, sim/, box_probe.exe and the example installers)
# and ARTEFACT_DIR.
set -euo pipefail
# The conduit whose tool and installers a case tries: the build CONDUIT_BUILD
# (this build when not given). lib.sh reads its values; use_conduit_build
# says when there are none.
CONDUIT_BUILD=${CONDUIT_BUILD:-$WINDOWS_BUILD}
[ ! -f "$CONDUIT_BUILD/conduit-values.sh" ] || CONDUIT_VALUES=$CONDUIT_BUILD/conduit-values.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine_session_lib.sh"
# shellcheck disable=SC1090
source "$(wine_session_file)"

# Windows programs that a program of the case started (tarnset.exe under a
# setup) are no jobs of this shell; they are known by the case's folder.
# It also notes whether a Wine process of the case died in the emulator.
stop_windows_programs() {
    pkill -f -- "$(basename "$WORK")" 2>/dev/null || true
    if grep -rqs -- "$EMULATOR_CRASH" "$WORK"; then
        echo crashed >"$CRASH_NOTE"
    fi
}
SCENE_CLEANUP=stop_windows_programs
# Under qemu's user-mode emulation a Wine process now and then dies in the
# emulator itself, which no case can pass; Wine reports it like this.
EMULATOR_CRASH="err:seh:segv_handler Got unexpected trap"
CRASH_NOTE=$(mktemp)
export CRASH_NOTE EMULATOR_CRASH
# One line per retry, kept for the whole test run.
EMULATOR_RETRIES=${EMULATOR_RETRIES:-$WINDOWS_BUILD/emulator-retries.log}
trap 'rm -f "$CRASH_NOTE"' EXIT

HOTSYNC_SIM="$(dirname "${BASH_SOURCE[0]}")/wine_hotsync_sim.sh"
export HOTSYNC_SIM WINDOWS_BUILD
TARNSET_EXE=$WINDOWS_BUILD/tarnset.exe
CAPTION=ZevaRiva.dll

# What the cases say of the conduit of CONDUIT_BUILD, from its values.
use_conduit_build() {
    [ -n "${CONDUIT_VALUES:-}" ] || fail "no conduit-values.sh in $CONDUIT_BUILD"
    INSTALLERS=$CONDUIT_BUILD/installers
    TOOL_EXE=$CONDUIT_TOOL.exe
    INSTALLED_LINE="Conduit $CONDUIT_NAME installed sucessfully"
    UNINSTALLED_LINE="Conduit $CONDUIT_NAME uninstalled"
    # A registration the conduit had before, somewhere else.
    EARLIER_DLL="C:\\old\\$CONDUIT_DLL"
    EARLIER_REGISTRATION=$'type=1\nname='"$EARLIER_DLL"
}

# Z: is the Linux root in every Wine prefix.
windows_path() {
    local path=${1//\//\\}
    echo "Z:$path"
}

# The folder a Windows path names, on the Linux side.
linux_path() {
    local path=${1//\\//}
    case "$path" in
    Z:*) echo "${path#Z:}" ;;
    C:*) echo "$WINEPREFIX/drive_c${path#C:}" ;;
    *) fail "no Linux path for $1" ;;
    esac
}

start_tarnset() { # arguments...; output in $WORK/stdout, Wine's trace in $WORK/trace
    (cd "$INSTALLER" && HOTSYNC_SIM_DIR=$(windows_path "$HOTSYNC") WINEDEBUG=+msgbox \
        timeout 300 "$WINE" "$TARNSET_EXE" "$@") >"$WORK/stdout" 2>"$WORK/trace" &
    TARNSET_PID=$!
}

finish_tarnset() {
    STATUS=0
    wait "$TARNSET_PID" || STATUS=$?
    # Standard output and standard error (Wine's trace among it) with the
    # Windows line ends made plain.
    read_exactly OUT <(tr -d '\r' <"$WORK/stdout")
    read_exactly ERR <(tr -d '\r' <"$WORK/trace")
}

# A run that must end without a box.
run_tarnset() {
    start_tarnset "$@"
    finish_tarnset
    expect_not_contains "$ERR" "trace:msgbox" "no warning box"
}

# A text as an extended regular expression that matches it alone, for
# xdotool's window names: a caption may hold any character.
regex_of() { # text
    sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1"
}

# The first shown window whose name matches the extended regular
# expression, waiting up to `seconds` for one; empty when none came. xdotool
# asks for each window's attributes as it searches, and Xlib ends it at the
# first error: a window that went away meanwhile (a starting Wine program
# makes and drops windows of its own) ends that search, which is then made
# again.
visible_window() { # regex seconds
    local window="" deadline=$((SECONDS + $2))
    until [ -n "$window" ] || [ "$SECONDS" -ge "$deadline" ]; do
        window=$(timeout 10 xdotool search --onlyvisible --limit 1 --name "$1" 2>/dev/null || true)
        [ -n "$window" ] || sleep 0.2
    done
    echo "$window"
}

# Waits for the tool's box, checks it as it stands on the screen and
# dismisses it as a user would; fails the case if it does not appear.
# `process` is killed then, so that nothing waits on a box that never came.
check_and_dismiss_box() { # message process
    local message=$1 process=$2 window box
    box=$(timeout 200 "$WINE" "$WINDOWS_BUILD/box_probe.exe" "$CAPTION" 150 | tr -d '\r' || true)
    if [ -z "$box" ] || [[ "$box" == "no box"* ]]; then
        kill "$process" 2>/dev/null || true
        fail "no box captioned $CAPTION appeared"
    fi
    # Only a mapped window can take the focus: X refuses it to one not yet shown.
    window=$(visible_window "^$(regex_of "$CAPTION")\$" 60)
    [ -n "$window" ] || fail "the box has no X window"
    # One case photographs its box for the guide (docs/warning-box.png), afresh on every run.
    if [ "${PHOTOGRAPH_BOX:-}" = yes ]; then
        mkdir -p "$ARTEFACT_DIR"
        rm -f "$ARTEFACT_DIR/warning-box.png"
        import -window "$window" "$ARTEFACT_DIR/warning-box.png"
        [ -s "$ARTEFACT_DIR/warning-box.png" ] || fail "the box could not be photographed"
    fi
    xdotool windowfocus --sync "$window" key Return
    expect_eq "$box" "text: ${message//$'\n'/\\n}
icon: exclamation
buttons: OK" "the box as shown"
}

# Looks for a window captioned $CAPTION for as long as `process` runs and
# prints the first one seen. A box that held the run would be seen here; it
# is dismissed then, so that the run ends now and not at its time limit.
window_seen_while_running() { # process
    local window=""
    while kill -0 "$1" 2>/dev/null; do
        window=$(xdotool search --limit 1 --name "^$(regex_of "$CAPTION")\$" 2>/dev/null || true)
        if [ -n "$window" ]; then
            xdotool windowfocus --sync "$window" key Return >/dev/null 2>&1 || true
            break
        fi
        sleep 0.2
    done
    echo "$window"
}

# A run that must show the box with `message`; then the run ends.
run_tarnset_with_box() { # message arguments...
    local message=$1
    shift
    start_tarnset "$@"
    check_and_dismiss_box "$message" "$TARNSET_PID"
    finish_tarnset
    expect_contains "$ERR" "MSGBOX_OnInit L\"${message//$'\n'/\\n}\"" "message box trace"
}

# Runs a Windows command line in `folder`, as Windows hands it over, and
# sets STATUS to its exit status; Wine's message box trace is in
# $WORK/setup-trace. NSIS reads /D= and _?= to the end of the line, spaces
# included, but wine would quote an argument with spaces, so the line goes
# to cmd in a batch file, which also writes the whole exit status down (a
# Linux exit status keeps only its low 8 bits). Runs at once name their
# files apart: SETUP_RUN (default "setup") is their stem.
run_setup() { # folder command-line
    local run=$WORK/${SETUP_RUN:-setup}
    printf '%s\r\n' "@$(batch_text "$2")" "@>$(windows_path "$run.status") echo %errorlevel%" \
        >"$run.cmd"
    rm -f "$run.status"
    (cd "$1" && HOTSYNC_SIM_DIR=$(windows_path "$HOTSYNC") WINEDEBUG=+msgbox \
        timeout 300 "$WINE" cmd /c "$(windows_path "$run.cmd")") >/dev/null 2>"$run-trace" || true
    STATUS=$(tr -d '\r\n ' <"$run.status" 2>/dev/null || true)
    [ -n "$STATUS" ] || fail "no exit status: the command line did not finish: $2"
}

# A command line as a batch file must say it for cmd to run it as given:
# "%" doubled, and outside quotes "^", "&", "|", "<", ">", "(" and ")"
# escaped with "^" (inside quotes they are themselves).
batch_text() { # command-line
    local text=$1 result="" character quoted=no i
    for ((i = 0; i < ${#text}; i++)); do
        character=${text:i:1}
        case "$character" in
        '"') [ "$quoted" = no ] && quoted=yes || quoted=no ;;
        %) character=%% ;;
        '^' | '&' | '|' | '<' | '>' | '(' | ')') [ "$quoted" = yes ] || character="^$character" ;;
        esac
        result+=$character
    done
    printf '%s' "$result"
}

# The same, left running in the background as SETUP_PID, for a case that
# works its windows.
start_setup() { # program arguments...
    (cd "$WORK" && HOTSYNC_SIM_DIR=$(windows_path "$HOTSYNC") WINEDEBUG=+msgbox \
        timeout 300 "$WINE" "$@") >/dev/null 2>"$WORK/setup-trace" &
    SETUP_PID=$!
}

# Runs reg.exe and prints what it wrote. A key or value that is not there
# prints nothing; any other failure of reg (it says why on standard output)
# fails the case. Call it where its status counts (an assignment, not an
# argument), as the helpers below do.
registry() { # reg arguments...
    local status=0 output
    output=$(timeout 120 "$WINE" reg "$@" 2>&1 | tr -d '\r') || status=$?
    [[ "$output" != *"$EMULATOR_CRASH"* ]] || echo crashed >"$CRASH_NOTE"
    if [ "$status" -ne 0 ]; then
        [[ "$output" == *"reg: Unable to find the specified registry key"* ||
            "$output" == *"reg: Unable to find the specified registry value"* ]] ||
            fail "reg $* failed with status $status: $output"
        return 0
    fi
    printf '%s\n' "$output"
}

# Everything under a key, read with one run of reg (reg query /s): a line
# naming each key in full (HKEY_LOCAL_MACHINE\...), then its values as
# "    name    REG_TYPE    data". Empty when the key is not there. Each run
# of reg is a Windows process start, slow under emulation: a case reads a
# tree once and takes its values from the listing.
registry_tree() { # key
    registry query "$1" /s
}

# The keys of such a listing, in full, one a line.
keys_in_tree() { # listing
    grep -v '^ \|^$' <<<"$1" || true
}

# A value of a key in such a listing, or nothing when it is not there. Key
# and value names are compared as Windows does, without regard to case.
value_in_tree() { # listing key name
    KEY=$2 NAME=$3 awk '
        BEGIN {
            key = toupper(ENVIRON["KEY"])
            sub(/^HKLM\\/, "HKEY_LOCAL_MACHINE\\", key)
            prefix = "    " toupper(ENVIRON["NAME"]) "    REG_"
        }
        /^[^ ]/ { current = toupper($0); next }
        current == key && index(toupper($0), prefix) == 1 {
            sub(/^    .*    REG_[A-Z_]+    /, "")
            print
            exit
        }' <<<"$1"
}

# The longest install folder a setup takes (a Windows path, "Z:" and all,
# counted in characters): every FILE it writes there, from the folder on
# (\name or \sub\name), fits Windows' 259 characters and the terminator,
# and the folder with "\<dll>" fits the tool's 260 bytes.
longest_install_folder() { # file...
    local file longest=$((259 - 1 - ${#CONDUIT_DLL}))
    for file in "$@"; do
        [ $((259 - ${#file})) -ge "$longest" ] || longest=$((259 - ${#file}))
    done
    echo "$longest"
}

# Wine takes each process's ANSI code page from its own Unix locale
# (LC_CTYPE), not from the prefix or the server, and hands it to the
# programs that process starts. A case that needs a double-byte code page
# sets it for this shell and every Windows program it starts: 932, where a
# kanji takes two bytes. The locale must exist (install-dependencies.sh
# makes it): without it Wine still reports 932 but garbles file names.
# Messages stay English: reg's are read by the helpers above.
DOUBLE_BYTE_LOCALE=ja_JP.UTF-8
use_double_byte_code_page() {
    locale -a | grep -qx "${DOUBLE_BYTE_LOCALE%.UTF-8}.utf8" ||
        fail "no locale $DOUBLE_BYTE_LOCALE on this machine: scripts/install-dependencies.sh makes it"
    unset LC_ALL
    export LC_CTYPE=$DOUBLE_BYTE_LOCALE LC_MESSAGES=C
}

# Text a Windows program wrote in that code page, as UTF-8.
from_code_page() {
    iconv -f CP932 -t UTF-8
}

# A Windows folder under PARENT (ASCII) that takes BYTES bytes in code page
# 932: kanji, forty to a folder (Linux takes 255 bytes in a name, a kanji
# is three in UTF-8), and an "x" or two for the bytes left over.
folder_of_code_page_bytes() { # parent bytes
    local folder=$1 length=${#1} kanji=0
    while [ $((length + 3)) -le "$2" ]; do
        [ $((kanji++ % 40)) -ne 0 ] || { folder+='\'; length=$((length + 1)); }
        folder+=字
        length=$((length + 2))
    done
    while [ "$length" -lt "$2" ]; do folder+=x; length=$((length + 1)); done
    [ "$(printf '%s' "$folder" | iconv -f UTF-8 -t CP932 | wc -c)" -eq "$2" ] || fail "$folder is not $2 bytes"
    echo "$folder"
}

# Runs setup `program` with `arguments` and, last, `switch` joined to a
# folder of `bytes` bytes in the code page under CODE_PAGE_PARENT (a Windows
# folder without a space; by default the case's folder); sets FOLDER, FIRST
# (its first part there, a Linux path) and STATUS. Started directly, not
# through a batch file: cmd would have to read the kanji.
run_setup_in_code_page_folder() { # bytes switch program arguments...
    local bytes=$1 switch=$2 parent=${CODE_PAGE_PARENT:-$(windows_path "$WORK")}
    shift 2
    FOLDER=$(folder_of_code_page_bytes "$parent" "$bytes")
    FIRST=${FOLDER#"$parent\\"}
    FIRST=$(linux_path "$parent")/${FIRST%%\\*}
    start_setup "$@" "$switch$FOLDER"
    STATUS=0
    wait "$SETUP_PID" || STATUS=$?
}

# What an install in a code-page folder (run_setup_in_code_page_folder)
# leaves: its name unchanged in the registration, the uninstaller in it.
expect_installed_in_code_page_folder() {
    expect_eq "$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p' | from_code_page)" \
        "$FOLDER\\$CONDUIT_DLL" "registered name"
    [ -f "$(linux_path "$FOLDER")/$UNINSTALLER" ] || fail "no uninstaller in $FOLDER"
}

# What a refused one leaves: nothing made, nothing registered.
expect_nothing_made_in_code_page_folder() {
    [ ! -e "$FIRST" ] || fail "setup made a folder of $FOLDER"
    reading=$(registration_of "$CONDUIT_CREATOR_ID")
    expect_eq "$reading" "" "nothing registered"
}

# Waits until tarnset, run by the setup `pid`, has asked the simulated
# HotSync Manager to close and waits for it.
await_manager_closing() { # pid log-command
    local tries=0 state
    until state=$(cat "$HOTSYNC/hotsync-state.txt") && grep -qx 'manager.pending=close' <<<"$state"; do
        kill -0 "$1" 2>/dev/null || fail "setup ended before tarnset waited for the HotSync Manager: $($2)"
        [ $((tries += 1)) -le 1200 ] || { stop_windows_programs; fail "tarnset never waited for the HotSync Manager: $($2)"; }
        sleep 0.1
    done
}

# What an example setup leaves in `folder`: the conduit registered there,
# its DLL and uninstaller, the tool beside its CondMgr.dll in
# TOOL_SUBFOLDER, and tarnset run there (that CondMgr.dll asked first).
expect_setup_files_in() { # Windows folder
    local name folder file
    name=$(registration_of "$CONDUIT_CREATOR_ID" | sed -n 's/^name=//p')
    expect_eq "$name" "$1\\$CONDUIT_DLL" "registered name"
    folder=$(linux_path "$1")
    for file in "$CONDUIT_DLL" "$UNINSTALLER" "$TOOL_SUBFOLDER/$TOOL_EXE" "$TOOL_SUBFOLDER/CondMgr.dll"; do
        [ -f "$folder/$file" ] || fail "$file not installed in $1"
    done
    expect_journal_contains "$1\\$TOOL_SUBFOLDER\\CondMgr.dll CmGetHotSyncExecPath" "tarnset's working directory"
}

# Holds the next registration at its end: tarnset, once it has registered
# the conduit, waits for the HotSync Manager to start again, 40 checks
# (20 s), where a case can end setup (the removal of an earlier
# registration before it waits as long).
hold_after_the_registration() {
    sim set "$(windows_path "$HOTSYNC")" start-checks 40
}

# Waits until `name` is registered whole and tarnset has asked for the
# start, while setup runs as SETUP_PID; `log` says why it did not.
await_held_registration() { # name log-command
    local tries=0 state
    while true; do
        # One reading of the state for both: they change as it is read.
        state=$(cat "$HOTSYNC/hotsync-state.txt")
        [[ "$state" != *$'\nmanager.pending=start\n'* || "$state" != *$'\nname='"$1"$'\n'* ]] || break
        kill -0 "$SETUP_PID" 2>/dev/null || fail "setup ended before its registration was held: $($2)"
        [ $((tries += 1)) -le 1200 ] || { stop_windows_programs; fail "setup did not register: $($2)"; }
        sleep 0.1
    done
}

# The points at which a case kills a setup, as a deployment tool's time
# limit or a power loss would: while tarnset waits for the HotSync Manager
# to close, and once it has registered the conduit.
KILL_POINTS=(close registration)

# Readies the simulated HotSync Manager to hold tarnset at `point`.
ready_kill_point() { # point
    if [ "$1" = close ]; then
        sim set "$(windows_path "$HOTSYNC")" close-checks 40
    else
        hold_after_the_registration
    fi
}

# Returns once the setup SETUP_PID is held at `point`; the registration
# point waits for the conduit DLL `dll` to be registered.
await_kill_point() { # point dll log-command
    if [ "$1" = close ]; then
        await_manager_closing "$SETUP_PID" "$3"
    else
        await_held_registration "$2" "$3"
    fi
}

# The files a run left for the next restart of Windows, which a later setup
# in the session would meet (Inno Setup refuses to install over one, exit
# 8): every case of an Inno setup stands for a restart first.
PENDING_KEY='HKLM\System\CurrentControlSet\Control\Session Manager'
forget_pending_renames() {
    registry delete "$PENDING_KEY" /v PendingFileRenameOperations /f >/dev/null
}

# The HotSync Manager as the next start of Windows leaves it after a kill.
restart_manager_after_kill() {
    sim set "$(windows_path "$HOTSYNC")" close-checks 1
    sim set "$(windows_path "$HOTSYNC")" start-checks 1
    sim set "$(windows_path "$HOTSYNC")" running
}

# Ends Windows programs of the case's session at once, as a power loss
# would, by their image names, one after another in the order given: a
# program that waits for another must not see it end first. Programs that a
# program of the case started are not known to Linux by the case's folder;
# the session's own taskkill finds them.
kill_windows_images() { # image...
    local image output
    for image in "$@"; do
        output=$(timeout 60 "$WINE" taskkill /F /IM "$image" 2>&1 | tr -d '\r') ||
            fail "taskkill /IM $image: $output"
    done
}

# The user's TEMP in the session's prefix, as Linux names it.
temp_folder() {
    local folder
    for folder in "$WINEPREFIX"/drive_c/users/*/AppData/Local/Temp "$WINEPREFIX"/drive_c/users/*/Temp; do
        [ ! -d "$folder" ] || { echo "$folder"; return; }
    done
    fail "no TEMP folder in $WINEPREFIX"
}

# What an example installer of the session may have left of the conduit:
# the product's key, the NSIS and Inno Setup entries and the default folder,
# which the three examples share (each refuses the others' install). An MSI
# product goes through msiexec, with its package.
forget_example_installs() {
    local entries='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
    registry delete "HKLM\\Software\\$CONDUIT_FILE_NAME" /f >/dev/null
    # The NSIS module's remembered folder (ConduitRegister).
    registry delete "HKLM\\Software\\HotSyncConduitSetup-{$CONDUIT_UPGRADE_CODE}" /f >/dev/null
    registry delete "$entries\\$CONDUIT_FILE_NAME" /f >/dev/null
    registry delete "$entries\\{$CONDUIT_UPGRADE_CODE}_is1" /f >/dev/null
    rm -rf "$(linux_path "C:\\Program Files\\$CONDUIT_FILE_NAME")"
}

# The deployment sheets of the guide rendered for the conduit of
# CONDUIT_BUILD: the lines its cases run and the statuses they check are
# the guide's own.
GUIDE=$CONDUIT_BUILD/installer-guide.md

# The sheet of `family`, from its marker to the next heading.
deployment_sheet() { # family
    awk -v marker="<!-- deployment sheet: $1 -->" '
        $0 == marker { found = 1; next }
        found && /^#/ { exit }
        found { print }' "$GUIDE"
}

# Line `n` of the sheet's command lines, as it stands there.
sheet_command() { # family n
    local line
    line=$(deployment_sheet "$1" | awk -v n="$2" '/^```/ { if (inside) exit; inside = 1; next } inside && ++line == n')
    [ -n "$line" ] || fail "no command line $2 in the $1 deployment sheet of $GUIDE"
    echo "$line"
}

# The same line on a 32-bit Windows, such as Wine's 32-bit prefix: a
# default install there is under Program Files itself.
on_32_bit_windows() { # command line
    echo "${1//C:\\Program Files (x86)\\/C:\\Program Files\\}"
}

# The statuses that the sheet's row `outcome` lists, one a line.
sheet_statuses() { # family outcome
    deployment_sheet "$1" | awk -v row="| $2 |" 'index($0, row) == 1' | grep -o '`[0-9]\+`' | tr -d '`' || true
}

# STATUS is one the sheet lists for `outcome`.
expect_sheet_status() { # family outcome what
    local statuses
    statuses=$(sheet_statuses "$1" "$2")
    grep -qx -- "$STATUS" <<<"$statuses" ||
        fail "$3: exit status $STATUS, which the $1 sheet does not list as '$2' ($(echo $statuses))"
}

# A sheet's run readied: `setup` copied into SHEET_FOLDER under the sheet's
# `name`; SHEET_INSTALL and SHEET_UNINSTALL its command lines, the second as
# on a 32-bit Windows.
use_deployment_sheet() { # family setup name
    SHEET_FOLDER=$WORK/deploy
    mkdir "$SHEET_FOLDER"
    cp "$2" "$SHEET_FOLDER/$3"
    SHEET_INSTALL=$(sheet_command "$1" 1)
    SHEET_UNINSTALL=$(on_32_bit_windows "$(sheet_command "$1" 2)")
}

# The version installed by the sheet's rule (the DisplayVersion of the key
# its "Installed:" line names), or nothing.
sheet_detected_version() { # family
    local key
    key=$(sheet_detection_key "$1")
    value_in_tree "$(registry_tree "$key")" "$key" DisplayVersion
}

# The registry key that the sheet's "Installed:" line names.
sheet_detection_key() { # family
    local key
    key=$(deployment_sheet "$1" | sed -n 's/^- Installed: [^`]*`\([^`]*\)`.*/\1/p')
    [ -n "$key" ] || fail "no key in the $1 deployment sheet's Installed line"
    echo "$key"
}

# A folder of the prefix's Windows folder, as Linux names it (Wine keeps
# it in lower case; Windows names are read without regard to case).
windows_folder() { # name under C:\Windows
    local folder
    folder=$(find "$WINEPREFIX/drive_c" -maxdepth 2 -ipath "$WINEPREFIX/drive_c/windows/$1" -type d | head -n 1)
    [ -n "$folder" ] || fail "no C:\\Windows\\$1 in $WINEPREFIX"
    echo "$folder"
}

# A GUID as Windows Installer packs it in its registry keys: each of the
# first three groups reversed, then each byte of the rest with its two
# digits swapped.
packed_guid() { # GUID, with or without braces
    local hex=${1//[\{\}-]/} packed="" i
    packed=$(rev <<<"${hex:0:8}")$(rev <<<"${hex:8:4}")$(rev <<<"${hex:12:4}")
    for ((i = 16; i < 32; i += 2)); do packed+=${hex:i+1:1}${hex:i:1}; done
    echo "${packed^^}"
}

# Runs PROGRAM, a copy of box_probe.exe made there, waiting for a box that
# never comes, in FOLDER (its working directory; the case's by default), so
# that it holds its image, and the folder, in use until stop_holder or the
# end of the scene. Wine names the process by its Windows path once it has
# mapped the image.
start_holder() { # Windows program [Linux folder]
    cp "$WINDOWS_BUILD/box_probe.exe" "$(linux_path "$1")"
    (cd "${2:-$WORK}" && timeout 120 "$WINE" "$1" "no such box" 60 >/dev/null 2>&1) 2>/dev/null &
    HOLDER=$!
    local tries=0
    until ps -eo args | grep -qF -- "$1"; do
        [ $((tries += 1)) -le 300 ] || fail "$1 did not start"
        sleep 0.1
    done
}

stop_holder() {
    stop_windows_programs
    wait "$HOLDER" 2>/dev/null || true
}

# A case runs in a subshell of its own with set -e, as a plain command: bash
# would not stop at a failed step of a case run as a condition. Only a run in
# which a Wine process died in the emulator is tried once more, and never
# quietly: each run with such a death, failed or passed, is added to
# $EMULATOR_RETRIES, which the test command reports. Any other failure
# stands, and so does a second death.
run_wine_case() { # case
    local status
    set +e
    (set -e; "case_$1"; expect_no_earlier_failure)
    status=$?
    if [ -s "$CRASH_NOTE" ]; then
        echo "$1" >>"$EMULATOR_RETRIES"
        : >"$CRASH_NOTE"
        if [ "$status" -eq 0 ]; then
            echo "NOTE: a Wine process of $1 died in the emulator ($EMULATOR_CRASH); the case passed all the same"
        else
            echo "NOTE: a Wine process of $1 died in the emulator ($EMULATOR_CRASH); trying the case once more"
            (set -e; "case_$1"; expect_no_earlier_failure)
            status=$?
        fi
    fi
    set -e
    [ "$status" -eq 0 ] || exit 1
    echo "PASS: $1"
}
