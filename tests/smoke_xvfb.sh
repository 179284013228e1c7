#!/usr/bin/env bash
# Starts the real program on a virtual X screen under the window manager MELQUIZ_WM names (see
# scripts/with-x; none for no window manager) and uses it as a person would, with real keys:
# the frame at 192,114 and 399 x 343, the keyboard in the window from the start, a reminder box
# centred on the screen by its frame and holding the keyboard, the keyboard back in the window
# when the box closes, a typed answer judged, Alt+Q quitting with the score saved. Then, where
# there is a window manager that can be asked (not twm), maximises and restores a second run and
# closes it by its close box: a clean exit that saved nothing.
# Placement races with some window managers, so MELQUIZ_SMOKE_RUNS repeats the first part.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"
runs=${MELQUIZ_SMOKE_RUNS:-1}
wm=${MELQUIZ_WM:-openbox}

play_once() { # RUN-NUMBER
    local dir geometry centre
    dir=$(new_dir)
    start_quiz "$dir" Ann || return 1
    geometry=$(settled_geometry "$id" "192 114 399 343") ||
        { echo "FAIL [$1]: outer geometry $geometry, not 192 114 399 343" >&2; return 1; }
    wait_for_focus "$id" || { echo "FAIL [$1]: the window never took the keyboard" >&2; return 1; }
    # What the window manager was told of the window, made before it was shown: its names, its
    # kind, and a place and size of the program's choosing.
    local told line
    told=$(xprop -id "$id" WM_NAME _NET_WM_NAME WM_CLASS _NET_WM_WINDOW_TYPE WM_NORMAL_HINTS)
    for line in 'WM_NAME(STRING) = "MelquizF1"' '_NET_WM_NAME(UTF8_STRING) = "MelquizF1"' \
        'WM_CLASS(STRING) = "Melquiz", "Melquiz"' \
        '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL' 'user specified location:' \
        'user specified size:'; do
        grep -qF "$line" <<<"$told" ||
            { echo "FAIL [$1]: the window's properties lack $line:" "$told" >&2; return 1; }
    done
    # twm gives the keyboard to the window under the pointer, so a person keeps it there.
    [[ $wm != twm ]] || xdotool mousemove --window "$id" 100 100
    answer_long_and_close_reminder "FAIL [$1]" || return 1
    xdotool type --delay 10 x
    xdotool key Return
    geometry=$("$here/../scripts/frame-geometry" "$id")
    [[ $geometry == "192 114 399 343" ]] ||
        { echo "FAIL [$1]: the window moved to $geometry" >&2; return 1; }
    xdotool key alt+q
    expect_clean_exit || return 1
    # Both answers were judged (two wrong ones), so Quit had an unsaved score to save.
    cmp -s "$dir/Score.txt" <(printf 'Ann made a score of 0\r\n') ||
        { echo "FAIL [$1]: Score.txt: $(od -c "$dir/Score.txt" 2>&1 | head -n 3)" >&2; return 1; }
    echo "ok [$wm $1]: frame $geometry, keyboard in the window, box frame centre $centre," \
        "keyboard back after the box, answers judged, Alt+Q saved and quit"
}

failed=0
for run in $(seq "$runs"); do
    play_once "$run" || { failed=1; kill "$pid" 2>/dev/null || true; }
done

# Without a window manager there is no maximising and no close box; twm offers them only
# through its menus, to the mouse.
if [[ $wm != none && $wm != twm ]]; then
    dir=$(new_dir)
    start_quiz "$dir" Ann || exit 1
    settled_geometry "$id" "192 114 399 343" >/dev/null || true
    # The window manager's own changes to the frame (a maximised window's) are left to it.
    wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
    for _ in $(seq 50); do
        xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED_VERT && break
        sleep 0.1
    done
    sleep 0.5 # a window that fought back would do so now
    read -r _ _ width _ < <("$here/../scripts/frame-geometry" "$id")
    xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED_VERT && ((width > 399)) ||
        { echo "FAIL: the window did not stay maximised" >&2; failed=1; }
    wmctrl -i -r "$id" -b remove,maximized_vert,maximized_horz
    geometry=$(settled_geometry "$id" "192 114 399 343") ||
        { echo "FAIL: restored to $geometry, not 192 114 399 343" >&2; failed=1; }
    echo "maximised ($width px wide) and restored to $geometry"
    # Ask the window manager to close it: the close box's path (WM_DELETE_WINDOW).
    wmctrl -i -c "$id"
    expect_clean_exit || failed=1
    [[ ! -e $dir/Score.txt ]] || { echo "FAIL: closing saved a score" >&2; failed=1; }
    echo "closed through the window manager, exit status 0"
fi
exit "$failed"
