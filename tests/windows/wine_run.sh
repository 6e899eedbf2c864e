#!/usr/bin/env bash
# Runs a Windows program inside the Wine session ctest gave the test
# (wine_session.sh).
set -euo pipefail
source "$(dirname "$0")/wine_session_lib.sh"
# shellcheck disable=SC1090
source "$(wine_session_file)"
exec timeout 500 "$WINE" "$@"
