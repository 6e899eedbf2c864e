#!/usr/bin/env bash
# Wine sessions for a test run, so that cases which wait can run side by
# side: each session has its own Xvfb display, where message boxes really
# appear, and its own Wine prefix and server. One prefix is booted, then
# copied for every further session.
#   wine_session.sh start SESSIONS_DIR COUNT
#   wine_session.sh stop SESSIONS_DIR
# Needs WINE, the Wine loader to use (wine for 32-bit programs, or the path
# of wine64). `start` writes session-N.env (N from 1 to COUNT) in
# SESSIONS_DIR, the variables a case sources to run in session N.
set -euo pipefail
source "$(dirname "$0")/wine_session_lib.sh"

action=$1
sessions_dir=$2

# The server itself: Debian's wineserver wrapper adds options of its own.
wineserver_for() {
    local server
    for server in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver32; do
        [ -x "$server" ] && { echo "$server"; return; }
    done
    command -v wineserver
}

# Starts an Xvfb display of its own in `folder`; prints its number.
start_display() { # folder
    local display=""
    # Xvfb picks a free display itself and writes its number once it is ready.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
    echo $! >"$1/xvfb.pid"
    for _ in $(seq 100); do
        display=$(tr -dc '0-9' <"$1/display")
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] && DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; return 1; }
    echo "$display"
}

# The variables of one session, with its display and prefix. Without Mono
# and Gecko overrides wineboot would offer to download them; the menu
# builder would turn every shortcut a setup makes into a Linux menu entry,
# a process start of its own.
write_session_file() { # file folder display
    # wine64 named itself must be told to start its own kind for helper processes.
    local arch=win32 loader_line=""
    if [[ "$WINE" == *wine64 ]]; then
        arch=win64
        loader_line="export WINELOADER=$WINE"
    fi
    cat >"$1" <<VARIABLES
export DISPLAY=:$3
export WINEPREFIX=$2/prefix
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINE=$WINE
$loader_line
export WINESERVER=$(wineserver_for)
SESSION_WORK=$2
SESSION_XVFB_PID=$(cat "$2/xvfb.pid")
VARIABLES
}

# Boots the first session's prefix and lets its server end, so that the
# registry is on disk whole: the prefix can then be copied.
boot_prefix() { # session file
    # shellcheck disable=SC1090
    source "$1"
    mkdir -p "$WINEPREFIX"
    # Without Mono and Gecko overrides wineboot would offer to download them.
    timeout 900 "$WINE" wineboot --init >"$SESSION_WORK/wineboot.log" 2>&1
    timeout 300 "$WINESERVER" -w
}

# One server for each session's whole run keeps every later start quick.
# The first program started brings up the prefix's services, which outlive
# it: started here, they hold this script's log, not a test's output.
start_server() { # session file
    # shellcheck disable=SC1090
    source "$1"
    "$WINESERVER" -p </dev/null >"$SESSION_WORK/wineserver.log" 2>&1
    timeout 300 "$WINE" cmd /c exit </dev/null >"$SESSION_WORK/services.log" 2>&1
}

start() {
    local count=$3 work session display
    mkdir -p "$sessions_dir"
    work=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-wine.XXXXXX")
    echo "$work" >"$sessions_dir/work"
    for ((session = 1; session <= count; session++)); do
        mkdir "$work/$session"
        display=$(start_display "$work/$session")
        write_session_file "$sessions_dir/session-$session.env" "$work/$session" "$display"
    done
    (boot_prefix "$sessions_dir/session-1.env")
    for ((session = 2; session <= count; session++)); do
        cp -a "$work/1/prefix" "$work/$session/prefix"
    done
    for ((session = 1; session <= count; session++)); do
        (start_server "$sessions_dir/session-$session.env") &
    done
    wait
    echo "$count Wine sessions ready in $work"
}

stop_session() { # session file
    # shellcheck disable=SC1090
    source "$1"
    "$WINESERVER" -k 2>/dev/null || true
    kill "$SESSION_XVFB_PID" 2>/dev/null || true
}

stop() {
    local session_file
    for session_file in "$sessions_dir"/session-*.env; do
        [ -f "$session_file" ] || continue
        (stop_session "$session_file")
        rm -f "$session_file"
    done
    [ ! -f "$sessions_dir/work" ] || rm -rf "$(cat "$sessions_dir/work")" "$sessions_dir/work"
}

"$action" "$@"
