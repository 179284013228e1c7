#!/usr/bin/env bash
# The window's icon (_NET_WM_ICON, what task bars and Alt+Tab show), read on a real X server: the
# program's own built-in icon, whatever the icon themes hold, and no image read for it (no image
# plugin of Qt's loaded by the time the window shows).
# Usage: window_icon.sh BINARY ICON-DIR   (ICON-DIR: the build's icons, one folder per size)
#        window_icon.sh BINARY --installed DATA-DIR   (the icon a package installs under DATA-DIR)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"
source "$here/icon_helpers.sh"
work=$(new_dir)
mkdir -p "$work/home"

# Starts the program with the icon themes of DATA-DIRS (XDG_DATA_DIRS) and no home directory's.
start_with_data() { # DATA-DIRS
    local dir
    dir=$(new_dir)
    (cd "$dir" && exec env HOME="$work/home" XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$1" "$binary") &
    pid=$!
    id=$(find_window --pid "$pid") ||
        { echo "FAIL: no window" >&2; kill "$pid"; exit 1; }
}

check() { # WHAT PNG...
    local what=$1
    shift
    if icon_matches "$id" "$@"; then
        echo "ok: the window shows $what"
    else
        echo "FAIL: the window does not show $what" >&2
        failed=1
    fi
    local loaded
    loaded=$(grep -oE '/[^ ]*(/imageformats/|/libjpeg)[^ ]*$' "/proc/$pid/maps" | sort -u) || true
    if [[ -n $loaded ]]; then
        echo "FAIL: the program read its icon through image plugins: ${loaded//$'\n'/ }" >&2
        failed=1
    fi
    kill "$pid"
}

failed=0
if [[ $2 == --installed ]]; then
    data=$(realpath "$3")
    start_with_data "$data:/usr/share"
    check "the icon the package installs" "$data"/icons/hicolor/*x*/apps/org.example.Melquiz.png
    exit "$failed"
fi

# Data directories once without the program's icon in the hicolor theme, once with another one
# there: the window carries its own all the same.
mkdir -p "$work/empty/icons/hicolor" "$work/theme/icons/hicolor/32x32/apps"
convert -size 32x32 xc:'#c08040' "$work/theme/icons/hicolor/32x32/apps/org.example.Melquiz.png"

built_in=("$(realpath "$2")"/*/org.example.Melquiz.png)
start_with_data "$work/empty"
check "its built-in icon where the theme has none" "${built_in[@]}"
start_with_data "$work/theme"
check "its built-in icon where the theme has another" "${built_in[@]}"
exit "$failed"
