#!/usr/bin/env bash
# Starts the real program with hostile player names and plays each game to its end with real
# keys: no crash, a clean exit, and Score.txt holding the name byte for byte.
set -euo pipefail
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

play_with() { # NAME LABEL
    local name=$1 label=$2 dir pid id status
    dir=$(mktemp -d)
    (cd "$dir" && exec "$binary" "$name") &
    pid=$!
    id=$(timeout 30 xdotool search --sync --name '^MelquizF1$' | head -n1) || {
        echo "FAIL [$label]: no window" >&2; kill "$pid" 2>/dev/null; return 1; }
    xdotool windowactivate --sync "$id"
    for _ in 1 2 3 4 5; do
        xdotool type --delay 10 x
        xdotool key Return
    done
    timeout 30 tail --pid="$pid" -f /dev/null || { echo "FAIL [$label]: still running" >&2; kill "$pid"; return 1; }
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || { echo "FAIL [$label]: exit status $status" >&2; return 1; }
    cmp -s "$dir/Score.txt" <(printf '%s made a score of 0\r\n' "$name") || {
        echo "FAIL [$label]: Score.txt differs:" >&2; od -c "$dir/Score.txt" | head -n 5 >&2; return 1; }
    echo "ok [$label]"
}

run_all() {
    local failed=0
    play_with "$(head -c 65536 /dev/zero | tr '\0' 'N')" "64 KiB name" || failed=1
    play_with "$(printf 'A\xff\xfeB\xc3')" "bytes that are not UTF-8" || failed=1
    play_with $'tab\there' "tab" || failed=1
    play_with $'cr\rlf\nend' "CR and LF" || failed=1
    play_with "$(printf 'bell\a esc\033[31m del\177')" "other control characters" || failed=1
    play_with "" "empty name" || failed=1
    play_with "-reverse" "a name that looks like a Qt option" || failed=1
    return "$failed"
}
export -f play_with run_all
export binary
"$here/../scripts/with-x" bash -c run_all
