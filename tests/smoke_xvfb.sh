#!/usr/bin/env bash
# Starts the real program on a virtual X screen with a window manager, waits for its window,
# checks its outer geometry, closes it through the window manager as a person would, and
# expects a clean exit that saved nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"

dir=$(mktemp -d)
start_quiz "$dir" Ann
echo "window $id is up"
# The client area is fitted to the frame once the window manager has framed the window.
for _ in $(seq 100); do
    geometry=$("$here/../scripts/frame-geometry" "$id")
    [[ $geometry == "192 114 399 343" ]] && break
    sleep 0.1
done
[[ $geometry == "192 114 399 343" ]] || {
    echo "FAIL: outer geometry $geometry, not 192 114 399 343" >&2; kill "$pid"; exit 1; }
# Ask the window manager to close it: the close box's path (WM_DELETE_WINDOW).
wmctrl -i -c "$id"
expect_clean_exit
[[ ! -e $dir/Score.txt ]] || { echo "FAIL: closing saved a score" >&2; exit 1; }
echo "closed through the window manager, exit status 0"
