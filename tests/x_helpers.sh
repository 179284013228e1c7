# Sourced, with no arguments, by the tests that drive the real program on an X server: first
# re-runs the sourcing script on a private virtual screen (scripts/with-x), then offers the steps
# below. Sets binary to the program under test, the script's first argument.
# shellcheck shell=bash

[[ -n ${MELQUIZ_IN_X:-} ]] ||
    exec env MELQUIZ_IN_X=1 "$(dirname "${BASH_SOURCE[0]}")/../scripts/with-x" "$0" "$@"
binary=$(realpath "$1")

# The folders a test makes (new_dir) live in one temporary folder, removed when the test ends,
# passed, failed or stopped.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
new_dir() { mktemp -d "$scratch/XXXXXX"; }

# Starts BINARY in DIR with the given arguments; sets pid, and id to its window's.
start_quiz() {
    local dir=$1
    shift
    (cd "$dir" && exec "$binary" "$@") &
    pid=$!
    id=$(find_window --name '^MelquizF1$') || {
        echo "FAIL: no window titled MelquizF1" >&2
        kill "$pid" 2>/dev/null
        return 1
    }
}

# Prints the first visible window xdotool finds with these search options, waiting a while for
# one. Once mapped: the window exists, named, a moment before the window manager shows it. Tried
# afresh each time, since xdotool gives up when a window it looks at goes away meanwhile.
find_window() { # XDOTOOL-SEARCH-OPTIONS...
    local window
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1) && [[ -n $window ]] &&
            { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

# Gives the window five wrong answers ("x" starts no city) with real keys.
answer_five_wrong() {
    xdotool windowactivate --sync "$id"
    for _ in 1 2 3 4 5; do
        xdotool type --delay 10 x
        xdotool key Return
    done
}

# Waits for the program to end by itself; fails unless it ends with status 0.
expect_clean_exit() {
    timeout 30 tail --pid="$pid" -f /dev/null || {
        echo "FAIL: still running" >&2
        kill "$pid" 2>/dev/null
        return 1
    }
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || { echo "FAIL: exit status $status" >&2; return 1; }
}

# Prints the window's outer geometry once it is EXPECTED ("X Y W H"), waiting a while for the
# window manager; fails printing the last one seen otherwise.
settled_geometry() { # WINDOW EXPECTED
    local geometry
    for _ in $(seq 100); do
        geometry=$("$(dirname "${BASH_SOURCE[0]}")/../scripts/frame-geometry" "$1")
        [[ $geometry == "$2" ]] && break
        sleep 0.1
    done
    echo "$geometry"
    [[ $geometry == "$2" ]]
}

# Waits until WINDOW holds the keyboard focus.
wait_for_focus() { # WINDOW
    for _ in $(seq 100); do
        [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}

# Prints the id of the program's visible window other than its main one (a message box).
wait_for_box() {
    local window
    for _ in $(seq 100); do
        for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            [[ $window != "$id" ]] && { echo "$window"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# Types an answer of two letters to whatever has the keyboard, as a person types, and closes the
# reminder box it brings with Enter: the box's frame centred on the screen's available area, the
# keyboard in the box while it is open and back in the window once it closes. Sets centre to the
# box's frame centre; says what failed after FAIL-PREFIX otherwise.
answer_long_and_close_reminder() { # FAIL-PREFIX
    local box
    xdotool type --delay 10 xx
    xdotool key Return
    box=$(wait_for_box) || { echo "$1: no reminder box" >&2; return 1; }
    centre=$(centred_box "$box") || { echo "$1: box off centre: $centre" >&2; return 1; }
    wait_for_focus "$box" || { echo "$1: the box never took the keyboard" >&2; return 1; }
    xdotool key Return
    wait_for_focus "$id" || { echo "$1: the window did not get the keyboard back" >&2; return 1; }
}

# The centre of the screen's available area: the work area where the window manager says.
work_area_centre() {
    local x y w h
    if read -r x y w h _ < <(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //; s/,//gp'); then
        echo "$((x + w / 2)) $((y + h / 2))"
    else
        read -r w h < <(xwininfo -root | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}')
        echo "$((w / 2)) $((h / 2))"
    fi
}

# Prints "X,Y" of BOX's frame centre once it lies within 2 px of the available area's centre;
# fails printing what it is otherwise.
centred_box() { # BOX
    local x y w h cx cy ax ay
    read -r ax ay < <(work_area_centre)
    for _ in $(seq 50); do
        read -r x y w h < <("$(dirname "${BASH_SOURCE[0]}")/../scripts/frame-geometry" "$1")
        cx=$((x + w / 2)) cy=$((y + h / 2))
        ((cx - ax <= 2 && ax - cx <= 2 && cy - ay <= 2 && ay - cy <= 2)) && break
        sleep 0.1
    done
    echo "$cx,$cy (the area's $ax,$ay; frame $w x $h)"
    ((cx - ax <= 2 && ax - cx <= 2 && cy - ay <= 2 && ay - cy <= 2))
}
