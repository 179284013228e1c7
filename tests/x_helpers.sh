# Sourced, with no arguments, by the tests that drive the real program on an X server: first
# re-runs the sourcing script on a private virtual screen (scripts/with-x), then offers the steps
# below. Sets binary to the program under test, the script's first argument.
# shellcheck shell=bash

[[ -n ${MELQUIZ_IN_X:-} ]] ||
    exec env MELQUIZ_IN_X=1 "$(dirname "${BASH_SOURCE[0]}")/../scripts/with-x" "$0" "$@"
binary=$(realpath "$1")

# Starts BINARY in DIR with the given arguments; sets pid, and id to its window's.
start_quiz() {
    local dir=$1
    shift
    (cd "$dir" && exec "$binary" "$@") &
    pid=$!
    id=$(timeout 30 xdotool search --sync --name '^MelquizF1$' | head -n1) || {
        echo "FAIL: no window titled MelquizF1" >&2
        kill "$pid" 2>/dev/null
        return 1
    }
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
