#!/usr/bin/env bash
# One Wine session for a test run: an Xvfb display where message boxes really
# appear, and a private Wine prefix in a temporary folder, set up once.
#   wine_session.sh start|stop SESSION_FILE
# Needs WINE, the Wine loader to use (wine for 32-bit programs, or the path
# of wine64). `start` writes the session's variables to SESSION_FILE.
set -euo pipefail

action=$1
session_file=$2

# The server itself: Debian's wineserver wrapper adds options of its own.
wineserver_for() {
    local server
    for server in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver32; do
        [ -x "$server" ] && { echo "$server"; return; }
    done
    command -v wineserver
}

start() {
    local display="" work
    work=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-wine.XXXXXX")
    # Xvfb picks a free display itself and writes its number once it is ready.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    local xvfb_pid=$!
    for _ in $(seq 100); do
        display=$(tr -dc '0-9' <"$work/display")
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] && DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; return 1; }

    # wine64 named itself must be told to start its own kind for helper processes.
    local arch=win32 loader_line=""
    if [[ "$WINE" == *wine64 ]]; then
        arch=win64
        loader_line="export WINELOADER=$WINE"
    fi
    cat >"$session_file" <<VARIABLES
export DISPLAY=:$display
export WINEPREFIX=$work/prefix
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
export WINE=$WINE
$loader_line
export WINESERVER=$(wineserver_for)
SESSION_WORK=$work
SESSION_XVFB_PID=$xvfb_pid
VARIABLES
    # shellcheck disable=SC1090
    source "$session_file"
    mkdir -p "$WINEPREFIX"
    # One server for the whole run keeps every later start quick.
    "$WINESERVER" -p </dev/null >"$work/wineserver.log" 2>&1
    # Without Mono and Gecko overrides wineboot would offer to download them.
    timeout 900 "$WINE" wineboot --init >"$work/wineboot.log" 2>&1
    echo "Wine session ready: display $DISPLAY, prefix $WINEPREFIX"
}

stop() {
    [ -f "$session_file" ] || return 0
    # shellcheck disable=SC1090
    source "$session_file"
    "$WINESERVER" -k 2>/dev/null || true
    kill "$SESSION_XVFB_PID" 2>/dev/null || true
    rm -rf "$SESSION_WORK" "$session_file"
}

"$action"
