#!/usr/bin/env bash
# Plays on a real X server with real key strokes, as a person would: a whole game of five wrong
# answers, each confirmed with Enter, the fifth ending the program, which saves the score first;
# then one answer, saved and quit with Enter on the focused buttons.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"

dir=$(new_dir)
keys=$(new_dir)
start_quiz "$dir" Ann
answer_five_wrong
expect_clean_exit
cmp -s "$dir/Score.txt" <(printf 'Ann made a score of 0\r\n') || {
    echo "FAIL: Score.txt holds:" >&2; od -c "$dir/Score.txt" >&2; exit 1; }
[[ $(ls -A "$dir") == Score.txt ]] || { echo "FAIL: other files left: $(ls -A "$dir")" >&2; exit 1; }
echo "five answers, exit status 0, Score.txt holds the final score"

start_quiz "$keys" Bea
xdotool windowactivate --sync "$id"
xdotool type --delay 10 x
xdotool key Return
xdotool key shift+Tab Return # Save Score, last in the tab order
for _ in $(seq 50); do
    [[ -s $keys/Score.txt ]] && break
    sleep 0.1
done
cmp -s "$keys/Score.txt" <(printf 'Bea made a score of 0\r\n') || {
    echo "FAIL: Enter on Save Score did not save" >&2; kill "$pid"; exit 1; }
# Saved, Save Score is skipped: Shift+Tab from the answer box reaches Quit.
xdotool key shift+Tab KP_Enter
expect_clean_exit
echo "Enter on Save Score saved, keypad Enter on Quit ended the program"
