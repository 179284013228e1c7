#!/usr/bin/env bash
# Plays a whole game on a real X server with real key strokes, as a person would: five wrong
# answers, each confirmed with Enter. The fifth ends the program, which saves the score first.
set -euo pipefail
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

play() {
    cd "$(mktemp -d)"
    "$binary" Ann &
    pid=$!
    id=$(timeout 20 xdotool search --sync --name '^MelquizF1$' | head -n1) || {
        echo "FAIL: no window titled MelquizF1" >&2; kill "$pid" 2>/dev/null; exit 1; }
    xdotool windowactivate --sync "$id"
    # "x" is no city's first letter, so every answer is wrong and the score stays 0.
    for answer in 1 2 3 4 5; do
        xdotool type --delay 20 x
        xdotool key Return
        echo "answer $answer given"
    done
    timeout 10 tail --pid="$pid" -f /dev/null || { echo "FAIL: still running" >&2; kill "$pid" 2>/dev/null; exit 1; }
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || { echo "FAIL: exit status $status" >&2; exit 1; }
    expected=$(printf 'Ann made a score of 0\r\n' | od -An -c)
    actual=$(od -An -c Score.txt)
    [[ $actual == "$expected" ]] || { echo "FAIL: Score.txt holds:$actual" >&2; exit 1; }
    [[ $(ls -A) == Score.txt ]] || { echo "FAIL: other files left: $(ls -A)" >&2; exit 1; }
    echo "five answers, exit status 0, Score.txt holds the final score"
}
export -f play
export binary
"$here/../scripts/with-x" bash -c play
