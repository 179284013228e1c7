#!/usr/bin/env bash
# Starts the real program under a window manager that gives the window a size of its own (the
# tiling i3, dwm and awesome, matchbox's full screen: MELQUIZ_WM) and uses it with real keys. The
# window takes the tile it is given and paints all of it in the button face, the reminder box's
# frame sits centred on the screen and holds the keyboard, and once it closes the window is
# painted afresh where the box was; a typed answer is judged and Alt+Q saves and quits.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"
wm=${MELQUIZ_WM:-i3}

work=$(new_dir)
dir=$(new_dir)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Sets cx cy cw ch to WINDOW's client area on the screen (xwininfo's corner is its border's).
client_area() { # WINDOW
    local info border
    info=$(xwininfo -id "$1")
    border=$(awk '/Border width:/ {print $NF}' <<<"$info")
    cx=$(($(awk '/Absolute upper-left X/ {print $NF}' <<<"$info") + border))
    cy=$(($(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info") + border))
    cw=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
    ch=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}

# The colour of SHOT at x,y, or the one colour of its WxH+X+Y crop ("several" if more).
colour_at() { convert "$1" -crop "1x1+$2+$3" +repage -format '%[pixel:p{0,0}]' info:; }
colour_of() { # SHOT WxH+X+Y
    local shot=$1 area=$2 count xy
    count=$(convert "$shot" -crop "$area" +repage -format '%k' info:)
    [[ $count == 1 ]] || { echo "$count colours"; return; }
    xy=${area#*+}
    colour_at "$shot" "${xy%+*}" "${xy#*+}"
}

# Fails unless all of the window's client area beyond the design's 399 x 343 (right and below
# it, where the box was) is in the colour of its background; prints what it found.
painted_all() { # WINDOW
    local shot=$work/shot.png face right below
    client_area "$1"
    import -window root "$shot"
    face=$(colour_at "$shot" $((cx + 8)) $((cy + 8)))
    right=$(colour_of "$shot" "$((cw - 400))x$ch+$((cx + 400))+$cy")
    below=$(colour_of "$shot" "400x$((ch - 300))+$cx+$((cy + 300))")
    echo "client ${cw}x$ch at $cx,$cy, face $face, right of the design $right, below it $below"
    [[ $right == "$face" && $below == "$face" ]]
}

start_quiz "$dir" Ann
wait_for_focus "$id" || { echo "FAIL: the window never took the keyboard" >&2; exit 1; }
answer_long_and_close_reminder FAIL || exit 1
client_area "$id"
((cw > 399 && ch > 343)) || { echo "FAIL: the window is ${cw}x$ch, not the tile" >&2; exit 1; }
for _ in $(seq 50); do
    painted=$(painted_all "$id") && break
    sleep 0.1
done
painted_all "$id" >/dev/null || { echo "FAIL: not all painted: $painted" >&2; exit 1; }
xdotool type --delay 10 x
xdotool key Return
xdotool key alt+q
expect_clean_exit
cmp -s "$dir/Score.txt" <(printf 'Ann made a score of 0\r\n') ||
    { echo "FAIL: Score.txt: $(od -c "$dir/Score.txt" 2>&1 | head -n 3)" >&2; exit 1; }
echo "ok [$wm]: $painted; box frame centre $centre, keyboard back after the box," \
    "answers judged, Alt+Q saved and quit"
