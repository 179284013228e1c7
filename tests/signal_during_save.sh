#!/usr/bin/env bash
# The real program saves on a slow disk (strace holds each fsync for 2 s) and gets a signal that
# ends programs while the save is under way: SIGTERM, SIGINT, SIGHUP and SIGQUIT in turn. Each must
# wait for the save, then end the program as it does outside a save (status 128 + the signal's
# number), leaving Score.txt with the new line and no other file. Exits 77 (skipped) where
# strace may not trace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"
program=$binary

strace -qq -o /dev/null true 2>/dev/null || { echo "SKIP: strace cannot trace programs here"; exit 77; }
case $(uname -m) in
x86_64) fsync=74 ;;
aarch64) fsync=82 ;;
*) echo "SKIP: the number of fsync on $(uname -m) is not known here"; exit 77 ;;
esac

for signal in TERM INT HUP QUIT; do
    dir=$(new_dir)
    printf 'Old made a score of 80\r\n' >"$dir/Score.txt"
    # Programs a script starts in the background ignore SIGINT and SIGQUIT; a player's do not.
    binary=$(command -v env)
    start_quiz "$dir" --default-signal strace -qq -o /dev/null -e trace=fsync \
        -e inject=fsync:delay_enter=2000000 "$program" Ann
    quiz=$(xdotool getwindowpid "$id")
    answer_five_wrong # the fifth answer saves the score on the program's way out
    call=
    for _ in $(seq 200); do
        read -r call _ <"/proc/$quiz/syscall" && [[ $call == "$fsync" ]] && break
        sleep 0.05
    done
    [[ $call == "$fsync" ]] || { echo "FAIL: the save never reached its fsync" >&2; kill "$pid"; exit 1; }
    kill -s "$signal" "$quiz"
    timeout 30 tail --pid="$pid" -f /dev/null || { echo "FAIL: SIG$signal did not end it" >&2; kill "$pid"; exit 1; }
    status=0
    wait "$pid" || status=$?
    expected=$((128 + $(kill -l "$signal")))
    [[ $status -eq $expected ]] || { echo "FAIL: SIG$signal: exit status $status, not $expected" >&2; exit 1; }
    cmp -s "$dir/Score.txt" <(printf 'Ann made a score of 0\r\n') || {
        echo "FAIL: SIG$signal: Score.txt holds:" >&2; od -c "$dir/Score.txt" >&2; exit 1; }
    [[ $(ls -A "$dir") == Score.txt ]] || { echo "FAIL: SIG$signal: left $(ls -A "$dir")" >&2; exit 1; }
    echo "SIG$signal during the save: it ended with status $status once Score.txt held the new line"
    rm -rf "$dir"
done
