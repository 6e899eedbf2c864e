#!/usr/bin/env bash
# Runs a Windows program inside the test run's Wine session (wine_session.sh).
set -euo pipefail
# shellcheck disable=SC1090
source "${WINE_SESSION_FILE:?the Wine session file is not named}"
exec timeout 500 "$WINE" "$@"
