#!/usr/bin/env bash
# Plays the Windows build under Wine as a person would: real keys (xdotool) on a virtual X screen
# with the openbox window manager, the window read back through Win32 itself (winreader.exe).
#   e2e_wine.sh game MELQUIZ.exe WINREADER.exe       whole games (one saving after the fourth
#                                                    answer, into a hard-linked Score.txt), a
#                                                    CP1252 name, the reminder
#   e2e_wine.sh full-disk MELQUIZ.exe WINREADER.exe  the fifth answer's save on a full disk
#   e2e_wine.sh japanese MELQUIZ.exe WINREADER.exe LOCALES
#                                                    a game in code page 932 (locales compiled
#                                                    into LOCALES, see in_locale.sh), katakana
#                                                    name and answers, with a screen reader's wait
#   e2e_wine.sh utf8-title MELQUIZ.exe WINREADER.exe LOCALES
#                                                    the boxes' title in code page 65001, from a
#                                                    program file named MȺMM.exe
# full-disk mounts a small tmpfs, so it needs root; without it the test is skipped (77).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../capitals.sh"
scenario=$1
[[ $scenario != full-disk || $(id -u) -eq 0 ]] || { echo "mounting a tmpfs needs root: skipped"; exit 77; }
[[ -n ${MELQUIZ_IN_WINE_X:-} ]] || exec "$here/with_wine_x.sh" "$0" "$@"
exe=$(realpath "$2")
reader=$(realpath "$3")
# The games' folders, removed when the test ends, passed or failed.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# What the Windows programs run under: by default the locale the tests pin (code page 1252).
in_locale=()

fail() {
    echo "FAIL: $*" >&2
    echo "the windows:" >&2
    "${in_locale[@]}" wine "$reader" 2>/dev/null | tr -d '\r' >&2 || true
    exit 1
}

# Every visible window and its controls, as winreader prints them.
windows() { "${in_locale[@]}" wine "$reader" 2>/dev/null | tr -d '\r'; }
# The text of the quiz window's control at LEFT,TOP of its client area.
control() { windows | awk -F'\t' -v at="$1,$2," '$1 == "child" && index($5, at) == 1 { print $3; exit }'; }
# The line of the top-level window with that caption.
window_line() { windows | awk -F'\t' -v caption="$1" '$1 == "window" && $3 == caption { print; exit }'; }
window_enabled() { window_line "$1" | cut -f4; }

# Waits, bounded, until COMMAND's output is EXPECTED.
wait_for() {
    local expected=$1 got
    shift
    for _ in $(seq 100); do
        got=$("$@")
        [[ $got == "$expected" ]] && return 0
        sleep 0.1
    done
    fail "$* gives '$got', not '$expected'"
}

# Waits until X has the keyboard focus on the window with that exact caption: keys sent while a
# window maps can be lost.
focus_on() {
    local id=
    # Polled rather than --sync: xdotool gives up when a window it looks at goes away meanwhile.
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
        [[ -n $id ]] && break
        sleep 0.1
    done
    [[ -n $id ]] || fail "no window titled $1"
    for _ in $(seq 100); do
        [[ $(xdotool getwindowfocus) == "$id" ]] && return 0
        sleep 0.05
    done
    fail "the keyboard focus never reached $1"
}

# Starts the quiz in DIR with the given arguments; sets pid.
start_quiz() {
    local dir=$1
    shift
    (cd "$dir" && exec "${in_locale[@]}" wine "$exe" "$@" </dev/null >/dev/null 2>&1) &
    pid=$!
    focus_on MelquizF1
}

expect_exit() {
    timeout 30 tail --pid="$pid" -f /dev/null || fail "still running"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status"
}

# The right answer to the question on show: the capital's first letter.
right_answer() {
    local question
    question=$(control 32 64)
    answer_to "$question" || fail "unknown question: $question"
}

# Types ANSWER and Enter; for answers 1 to 4 waits for the count to read N.
answer() {
    local text=$1 count=$2
    [[ -n $text ]] && xdotool type --delay 20 "$text"
    xdotool key Return
    [[ $count -lt 5 ]] && wait_for "$count" control 40 184
    return 0
}

# shellcheck disable=SC2059 # the expected bytes are written as a printf format
expect_file() { # DIR BYTES (printf format)
    cmp -s "$1/Score.txt" <(printf "$2") || { od -c "$1/Score.txt" >&2; fail "Score.txt differs"; }
}

line_in() { tr -d '\r\n' <"$1"; } # FILE's line without its CR LF

reminder="For debugging, the \"right\" answers have been set to just the first letter of the real answer. And lower case will do."

case $scenario in
game)
    # Three right answers of five; the fifth ends the program, which saves first.
    dir=$(mktemp -d "$scratch/game.XXXXXX")
    start_quiz "$dir" Ann
    [[ $(control 32 40) == "User's name: Ann" ]] || fail "name line: $(control 32 40)"
    [[ $(window_line MelquizF1 | cut -f5) == 192,114,399,343 ]] ||
        echo "note: the window's outer rectangle is $(window_line MelquizF1 | cut -f5)"
    answer "$(right_answer)" 1
    [[ $(control 32 128) == "Right! Good!" ]] || fail "verdict: $(control 32 128)"
    expected=$(right_answer)
    answer x 2
    [[ $(control 32 128) == "No. Answer was: $expected" ]] || fail "verdict: $(control 32 128)"
    [[ $(control 136 184) == 20 ]] || fail "score: $(control 136 184)"
    answer "$(right_answer)" 3
    answer x 4
    answer "$(right_answer)" 5
    expect_exit
    expect_file "$dir" 'Ann made a score of 60\r\n'
    [[ $(ls -A "$dir") == Score.txt ]] || fail "other files left: $(ls -A "$dir")"
    echo "a whole game: exit status 0, Score.txt holds 'Ann made a score of 60' and CR LF"

    # Save Score pressed from the keyboard after the fourth answer, then a right fifth: the
    # program saves the final score as it ends. Score.txt has a second name, a hard link, which
    # the saves write through.
    dir=$(mktemp -d "$scratch/game.XXXXXX")
    printf 'Old made a score of 80\r\n' >"$dir/Score.txt"
    ln "$dir/Score.txt" "$dir/Link.txt"
    start_quiz "$dir" Ann
    for n in 1 2 3; do answer "$(right_answer)" $n; done
    answer x 4
    xdotool key shift+Tab space # Save Score; the focus goes on to the answer box
    wait_for 'Ann made a score of 60' line_in "$dir/Link.txt"
    answer "$(right_answer)" 5
    expect_exit
    expect_file "$dir" 'Ann made a score of 80\r\n'
    cmp -s "$dir/Score.txt" "$dir/Link.txt" || fail "Link.txt differs from Score.txt"
    [[ $(stat -c %h "$dir/Score.txt") == 2 ]] || fail "links: $(stat -c %h "$dir/Score.txt")"
    [[ $(ls -A "$dir" | tr '\n' ' ') == "Link.txt Score.txt " ]] || fail "left: $(ls -A "$dir")"
    echo "a save after the fourth answer, then the fifth: Score.txt and its link hold 80"

    # A CP1252 name arrives as its one byte per letter, and so does a typed é.
    xmodmap -e "keycode 93 = eacute Eacute"
    dir=$(mktemp -d "$scratch/game.XXXXXX")
    start_quiz "$dir" Zoë
    [[ $(control 32 40) == "User's name: Zo\\xEB" ]] || fail "name line: $(control 32 40)"
    expected=$(right_answer)
    xdotool key eacute Return
    wait_for 1 control 40 184
    [[ $(control 32 128) == "No. Answer was: $expected" ]] || fail "verdict: $(control 32 128)"
    for n in 2 3 4 5; do answer x $n; done
    expect_exit
    expect_file "$dir" 'Zo\xeb made a score of 0\r\n'
    echo "a CP1252 name: 'User's name: Zo\\xEB' shown, Score.txt holds Zo\\xEB, é judged without a reminder"

    # An answer of more than one character brings the reminder; closed with Enter, the game
    # goes on with the answer judged in lower case.
    dir=$(mktemp -d "$scratch/game.XXXXXX")
    start_quiz "$dir"
    expected=$(right_answer)
    xdotool type --delay 20 Berlin # wrong even for Germany: "berlin" is not "b"
    xdotool key Return
    focus_on Melquiz
    [[ $(window_line Melquiz | cut -f2) == "#32770" ]] || fail "no message box"
    windows | grep -qF "$(printf 'child\tStatic\t%s\t' "$reminder")" || fail "reminder text"
    windows | grep -qP '^child\tButton\tOK\t1\t' || fail "no OK button"
    [[ $(window_enabled MelquizF1) == 0 ]] || fail "the quiz window takes input under the box"
    xdotool key Return
    wait_for 1 control 40 184
    [[ -z $(window_line Melquiz) ]] || fail "the reminder is still open"
    [[ $(window_enabled MelquizF1) == 1 ]] || fail "the quiz window stays disabled"
    [[ $(control 32 128) == "No. Answer was: $expected" ]] || fail "verdict: $(control 32 128)"
    xdotool key alt+q
    expect_exit
    expect_file "$dir" 'FromHardCode made a score of 0\r\n'
    echo "the reminder: the box over a disabled window, closed with Enter, the answer judged"
    ;;
full-disk)
    # A full disk at the fifth answer: the error box, the earlier file kept, nothing left
    # behind; the program stays open until Quit, which has nothing left to save.
    dir=$(mktemp -d "$scratch/disk.XXXXXX")
    trap 'umount "$dir" 2>/dev/null; rm -rf "$scratch"' EXIT
    mount -t tmpfs -o size=64k tmpfs "$dir" || { echo "cannot mount a tmpfs here: skipped"; exit 77; }
    printf 'Old made a score of 80\r\n' >"$dir/Score.txt"
    dd if=/dev/zero of="$dir/filler" bs=512 2>/dev/null || true
    start_quiz "$dir" Ann
    for n in 1 2 3 4 5; do answer x $n; done
    focus_on Melquiz
    windows | grep -qP '^child\tStatic\tI/O error 112\.\t' || fail "no 'I/O error 112.' box"
    xdotool key Return
    wait_for "" window_line Melquiz
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    [[ $(control 40 184) == 4 ]] || fail "the count moved on: $(control 40 184)"
    focus_on MelquizF1
    xdotool key alt+q
    expect_exit
    expect_file "$dir" 'Old made a score of 80\r\n'
    [[ $(ls -A "$dir" | tr '\n' ' ') == "Score.txt filler " ]] || fail "left behind: $(ls -A "$dir")"
    echo "a full disk: 'I/O error 112.', the program open, Score.txt kept, nothing left behind"
    ;;
japanese)
    # Code page 932 (Shift-JIS): katakana A is \x83\x41 and KI \x83\x4C, second bytes that
    # look like capitals. Typed with their keys, they stay as they are, and count as one
    # character each. With a screen reader running, the window stays up after the fifth answer
    # with that answer in the box, until Alt+F4 ends the wait.
    in_locale=("$here/in_locale.sh" "$(realpath "$4")" ja_JP.UTF-8)
    wine reg add 'HKCU\Control Panel\Accessibility\Blind Access' /v On /t REG_SZ /d 1 /f \
        </dev/null >/dev/null 2>&1
    xmodmap -e "keycode 93 = U30A2" -e "keycode 94 = U30AD" # katakana A and KI
    dir=$(mktemp -d "$scratch/game.XXXXXX")
    start_quiz "$dir" "アキ"
    [[ $(control 32 40) == "User's name: \x83A\x83L" ]] || fail "name line: $(control 32 40)"
    expected=$(right_answer)
    xdotool key U30A2 Return
    wait_for 1 control 40 184
    [[ -z $(window_line Melquiz) ]] || fail "a reminder for a one-character answer"
    [[ $(control 32 128) == "No. Answer was: $expected" ]] || fail "verdict: $(control 32 128)"
    xdotool key shift+a U30A2
    wait_for 'A\x83A' control 32 88
    xdotool key Return
    focus_on Melquiz # the reminder: two characters
    xdotool key Return
    wait_for 2 control 40 184
    focus_on MelquizF1
    for n in 3 4; do answer x $n; done
    xdotool key U30AD Return
    wait_for '\x83L' control 32 88 # the fifth answer, lower-cased: unchanged
    wait_for 5 control 40 184
    kill -0 "$pid" 2>/dev/null || fail "no wait for the screen reader"
    expect_file "$dir" '\x83\x41\x83\x4c made a score of 0\r\n'
    start=$(date +%s%N)
    xdotool key alt+F4
    expect_exit
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "Alt+F4 during the screen reader's wait ended the program in $ms ms"
    ((ms < 3000)) || fail "Alt+F4 took $ms ms to end the wait"
    echo "code page 932: the name and the answers keep their bytes, a katakana is one character"
    ;;
utf8-title)
    # Code page 65001: the lower case of "Ⱥ" (U+023A) is the longer "ⱥ", so the title
    # keeps it and lowers the rest. The reminder wears the title.
    in_locale=("$here/in_locale.sh" "$(realpath "$4")" hi_IN.UTF-8)
    exe=$scratch/MȺMM.exe
    cp "$(realpath "$2")" "$exe"
    dir=$(mktemp -d "$scratch/game.XXXXXX")
    start_quiz "$dir"
    xdotool type --delay 20 ab
    xdotool key Return
    focus_on "MȺmm" # as X has it, in UTF-8; winreader escapes bytes above 127, awk -v unescapes once
    [[ $(window_line 'M\\xC8\\xBAmm' | cut -f2) == "#32770" ]] || fail "no box titled MȺmm"
    xdotool key Return
    wait_for 1 control 40 184
    xdotool key alt+q
    expect_exit
    echo "code page 65001: the reminder of MȺMM.exe is titled 'MȺmm'"
    ;;
*) echo "usage: $0 game|full-disk|japanese|utf8-title MELQUIZ.exe WINREADER.exe [LOCALES]" >&2; exit 2 ;;
esac
