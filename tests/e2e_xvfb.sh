#!/usr/bin/env bash
# Plays a whole game on a real X server with real key strokes, as a person would: five wrong
# answers, each confirmed with Enter. The fifth ends the program, which saves the score first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"

dir=$(new_dir)
start_quiz "$dir" Ann
answer_five_wrong
expect_clean_exit
cmp -s "$dir/Score.txt" <(printf 'Ann made a score of 0\r\n') || {
    echo "FAIL: Score.txt holds:" >&2; od -c "$dir/Score.txt" >&2; exit 1; }
[[ $(ls -A "$dir") == Score.txt ]] || { echo "FAIL: other files left: $(ls -A "$dir")" >&2; exit 1; }
echo "five answers, exit status 0, Score.txt holds the final score"
