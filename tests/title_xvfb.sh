#!/usr/bin/env bash
# The boxes' caption comes from the program file itself, not from what the caller names it: a
# real start through a symlink, one with an empty argv[0], and copies of the program under names
# the title rule cuts and lowers (UTF-8 letters included) or leaves empty.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"
export LC_ALL=C.UTF-8

# Starts the program by COMMAND..., brings up the reminder box and checks its caption.
caption_is() { # EXPECTED LABEL COMMAND...
    local expected=$1 label=$2 dir box caption
    shift 2
    dir=$(new_dir)
    (cd "$dir" && exec "$@") &
    pid=$!
    # The title is no help in finding the window here.
    id=$(find_window --pid "$pid") || { echo "FAIL [$label]: no window" >&2; kill "$pid"; return 1; }
    wait_for_focus "$id" || { echo "FAIL [$label]: no keyboard" >&2; kill "$pid"; return 1; }
    xdotool type --delay 10 xx
    xdotool key Return
    box=$(wait_for_box) || { echo "FAIL [$label]: no box" >&2; kill "$pid"; return 1; }
    caption=$(xprop -id "$box" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ $caption == "$expected" ]] || { echo "FAIL [$label]: caption '$caption', not '$expected'" >&2; return 1; }
    echo "ok [$label]: caption '$caption'"
}

work=$(new_dir)
ln -s "$binary" "$work/my.quiz.app"
cp "$binary" "$work/.hidden"
cp "$binary" "$work/QUÉBEC.Quiz"
name=$(basename "$binary")
expected=${name%%.*}
expected=${expected:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${expected:1}")

failed=0
caption_is "$expected" "through a symlink named my.quiz.app" "$work/my.quiz.app" || failed=1
caption_is "$expected" "with an empty argv[0]" bash -c 'exec -a "" "$0"' "$binary" || failed=1
caption_is "" "a program file named .hidden" "$work/.hidden" || failed=1
caption_is "Québec" "a program file named QUÉBEC.Quiz" "$work/QUÉBEC.Quiz" || failed=1
exit "$failed"
