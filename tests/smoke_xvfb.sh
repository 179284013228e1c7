#!/usr/bin/env bash
# Starts the real program on a virtual X screen with a window manager, waits for its window,
# closes it through the window manager as a person would, and expects a clean exit.
set -euo pipefail
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

run() {
    cd "$(mktemp -d)"
    "$binary" Ann &
    pid=$!
    id=$(timeout 20 xdotool search --sync --name '^MelquizF1$' | head -n1) || {
        echo "FAIL: no window titled MelquizF1" >&2; kill "$pid" 2>/dev/null; exit 1; }
    echo "window $id is up"
    # The client area is fitted to the frame once the window manager has framed the window.
    for _ in $(seq 100); do
        geometry=$("$here/../scripts/frame-geometry" "$id")
        [[ $geometry == "192 114 399 343" ]] && break
        sleep 0.1
    done
    [[ $geometry == "192 114 399 343" ]] || {
        echo "FAIL: outer geometry $geometry, not 192 114 399 343" >&2; kill "$pid" 2>/dev/null; exit 1; }
    # Ask the window manager to close it: the close box's path (WM_DELETE_WINDOW).
    wmctrl -i -c "$id"
    status=0
    timeout 10 tail --pid="$pid" -f /dev/null || { echo "FAIL: still running" >&2; kill "$pid" 2>/dev/null; exit 1; }
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || { echo "FAIL: exit status $status" >&2; exit 1; }
    [[ ! -e Score.txt ]] || { echo "FAIL: closing saved a score" >&2; exit 1; }
    echo "closed through the window manager, exit status 0"
}
export -f run
export binary here
"$here/../scripts/with-x" bash -c run
