# What scripts/try-installer.sh and scripts/check-setup.sh share, sourced:
# a 32-bit Wine prefix of the script's own, booted once, and a display (the
# caller's, or an Xvfb display of the script's own, stopped with it).
#   use_wine_prefix PREFIX   exports WINEPREFIX and the rest; boots it when new
#                            (returns 1 then, 0 for one already booted)
#   use_display              an Xvfb display unless DISPLAY names one
use_wine_prefix() { # prefix
    export WINEPREFIX=$1
    export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
    [ ! -f "$WINEPREFIX/system.reg" ] || return 0
    echo "Setting up a Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wine wineboot --init >/dev/null 2>&1
    return 1
}

use_display() {
    [ -z "${DISPLAY:-}" ] || return 0
    WINE_PREFIX_LIB_DISPLAY=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WINE_PREFIX_LIB_DISPLAY" >/dev/null 2>&1 &
    WINE_PREFIX_LIB_XVFB=$!
    trap 'wineserver -k 2>/dev/null || true; kill "$WINE_PREFIX_LIB_XVFB" 2>/dev/null || true; rm -f "$WINE_PREFIX_LIB_DISPLAY"' EXIT
    for _ in $(seq 100); do
        [ -s "$WINE_PREFIX_LIB_DISPLAY" ] && break
        sleep 0.1
    done
    DISPLAY=:$(tr -dc '0-9' <"$WINE_PREFIX_LIB_DISPLAY")
    export DISPLAY
}
