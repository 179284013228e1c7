#!/usr/bin/env bash
# Runs a command with Wine's screen at DPI pixels per inch (its LogPixels setting), in the prefix
# that WINEPREFIX names: a private copy (with_wine_x.sh), since the setting stays in it.
# Usage: at_dpi.sh DPI COMMAND [ARGS...]
set -euo pipefail
dpi=$1
shift
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
exec "$@"
