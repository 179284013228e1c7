#!/usr/bin/env bash
# Starts the real program with hostile player names and plays each game to its end with real
# keys: no crash, a clean exit, and Score.txt holding the name byte for byte.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"

play_with() { # NAME LABEL
    local name=$1 label=$2 dir
    dir=$(new_dir)
    start_quiz "$dir" "$name" && answer_five_wrong && expect_clean_exit || {
        echo "FAIL [$label]" >&2; return 1; }
    cmp -s "$dir/Score.txt" <(printf '%s made a score of 0\r\n' "$name") || {
        echo "FAIL [$label]: Score.txt differs:" >&2; od -c "$dir/Score.txt" | head -n 5 >&2; return 1; }
    echo "ok [$label]"
}

failed=0
play_with "$(head -c 65536 /dev/zero | tr '\0' 'N')" "64 KiB name" || failed=1
play_with "$(printf 'A\xff\xfeB\xc3')" "bytes that are not UTF-8" || failed=1
play_with $'tab\there' "tab" || failed=1
play_with $'cr\rlf\nend' "CR and LF" || failed=1
play_with "$(printf 'bell\a esc\033[31m del\177')" "other control characters" || failed=1
play_with "" "empty name" || failed=1
play_with "-reverse" "a name that looks like a Qt option" || failed=1
exit "$failed"
