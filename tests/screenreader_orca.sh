#!/usr/bin/env bash
# Plays a whole game as a blind player would, with the Orca screen reader and real keys, and
# checks what Orca said: the SPEECH OUTPUT lines of its debug file, which it writes even with no
# speech server. Right and wrong answers, a long answer (the reminder box), Tab and Shift+Tab
# over the buttons, a save from the keyboard, Orca's review of the window, and the fifth answer,
# spoken before the end, which takes no more keys.
#
# It runs in a process namespace of its own, so Orca (one instance per user, found with pgrep)
# sees no other Orca and none is ended; on a session bus and an accessibility bus of its own, and
# on a private X screen with a window manager; with Orca's and GLib's settings in its temporary
# directory, removed when the test ends.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${MELQUIZ_IN_SESSION:-} ]]; then
    MELQUIZ_WORK=$(mktemp -d)
    export MELQUIZ_WORK
    trap 'rm -rf "$MELQUIZ_WORK"' EXIT
    if "$here/in_pid_namespace.sh" true 2>/dev/null; then
        "$here/in_pid_namespace.sh" env MELQUIZ_IN_SESSION=1 dbus-run-session -- "$0" "$@"
    else
        # No namespace can be made here (a plain user in a chroot may make none), so Orca sees
        # this user's other Orcas: it would refuse to start beside one (it never ends one).
        ! pgrep -u "$(id -u)" -x orca >/dev/null || {
            echo "FAIL: another Orca of this user runs, and no process namespace can keep it apart here" >&2
            exit 1
        }
        env MELQUIZ_IN_SESSION=1 dbus-run-session -- "$0" "$@"
    fi
    exit
fi
if [[ -z ${MELQUIZ_IN_X:-} ]]; then
    export GSETTINGS_BACKEND=memory
    export XDG_CONFIG_HOME=$MELQUIZ_WORK/config XDG_DATA_HOME=$MELQUIZ_WORK/data
    export XDG_CACHE_HOME=$MELQUIZ_WORK/cache XDG_RUNTIME_DIR=$MELQUIZ_WORK/runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$MELQUIZ_WORK/at-spi.log" 2>&1 &
    export MELQUIZ_AT_SPI_PID=$!
fi
source "$here/x_helpers.sh" # from here on, on a private X screen with openbox
source "$here/capitals.sh"
# Ended with the test, also where no process namespace ends them: the accessibility bus, Orca and
# the program.
end_session() {
    local process
    # The accessibility bus's daemon first, which its registry follows, then its launcher.
    for process in $(pgrep -P "$MELQUIZ_AT_SPI_PID") "$MELQUIZ_AT_SPI_PID" ${orca_pid:-} ${pid:-}; do
        kill "$process" 2>/dev/null && timeout 10 tail --pid="$process" -f /dev/null
    done
    rm -rf "$scratch"
}
trap end_session EXIT

work=$MELQUIZ_WORK
log=$work/orca.log
fail() {
    echo "FAIL: $*" >&2
    echo "--- what Orca said:" >&2
    spoken 0 >&2 || true
    echo "--- the end of Orca's own output:" >&2
    tail -n 20 "$work/orca.out" >&2 || true
    exit 1
}

# Orca's debug file is written through a buffer; flushing each line lets the waits below see
# every utterance as soon as it is made.
mkdir -p "$work/orca"
cat >"$work/orca/orca-customizations.py" <<'EOF'
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
EOF
orca -u "$work/orca" --debug-file "$log" >"$work/orca.out" 2>&1 &
orca_pid=$!

# The utterances after the first N, one a line, as a player hears them.
spoken() {
    grep -a 'SPEECH OUTPUT:' "$log" | tail -n +$(($1 + 1)) |
        sed -E "s/^.*SPEECH OUTPUT: '(.*)' ?[[{].*$/\1/; s/ +$//"
}
heard_so_far() { grep -ac 'SPEECH OUTPUT:' "$log" || true; }

# Waits until Orca has said a line matching the pattern since utterance N, then until its debug
# file has been quiet for a second (the rest of what it had to say): at most 20 s each.
wait_for_speech() {
    local since=$1 pattern=$2
    for _ in $(seq 200); do
        spoken "$since" | grep -Eq -- "$pattern" && break
        sleep 0.1
    done
    spoken "$since" | grep -Eq -- "$pattern" || fail "Orca did not say /$pattern/"
    local last=-1 size quiet=0
    for _ in $(seq 200); do
        size=$(stat -c %s "$log")
        if [[ $size == "$last" ]]; then
            quiet=$((quiet + 1))
            [[ $quiet -ge 10 ]] && return 0
        else
            quiet=0
            last=$size
        fi
        sleep 0.1
    done
}

# Runs a command that presses keys and waits for an utterance matching the pattern; sets said to
# what Orca said after it.
press() {
    local pattern=$1
    shift
    local before
    before=$(heard_so_far)
    "$@"
    wait_for_speech "$before" "$pattern"
    said=$(spoken "$before")
    printf '  %s\n    %s\n' "${*#* }" "${said//$'\n'/$'\n'    }"
}
key() { xdotool key "$@"; }
answer() {
    xdotool type --delay 30 "$1"
    xdotool key Return
}
type_answer() { press "$1" answer "$2"; }

# What the last utterance of a step must be, whole or as an extended regular expression.
last_said_is() {
    local last
    last=$(tail -n1 <<<"$said")
    [[ $last == "$1" ]] || fail "last said '$last', expected '$1'"
}
last_said_matches() {
    tail -n1 <<<"$said" | grep -Eq -- "$1" || fail "last said '$(tail -n1 <<<"$said")', expected /$1/"
}
asking='What is the capital of [A-Za-z ]+\?'

# The answer box's text as assistive technologies read it.
answer_box_text() {
    /usr/bin/python3 - <<'EOF'
import pyatspi
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "Melquiz":
        box = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_TEXT)
        text = box.queryText()
        print(text.getText(0, text.characterCount))
EOF
}
question_in() { sed -nE 's/^notification .*(What is the capital of [^?]*\?)$/\1/p' <<<"$said" | tail -n1; }

for _ in $(seq 300); do
    grep -aq "SPEECH OUTPUT: 'Screen reader on.'" "$log" 2>/dev/null && break
    sleep 0.1
done
grep -aq "SPEECH OUTPUT: 'Screen reader on.'" "$log" || fail "Orca did not start"

game=$work/game
mkdir -p "$game"
echo "start:"
before=$(heard_so_far)
start_quiz "$game" Ann || fail "no window"
wait_for_speech "$before" '^notification Qs Done 0\. Score 0\. What is the capital of'
said=$(spoken "$before")
printf '    %s\n' "${said//$'\n'/$'\n'    }"
grep -qx 'Answer text.' <<<"$said" || fail "the answer box was not named at start"
question=$(question_in)
[[ -n $question ]] || fail "no first question"

echo "answers:"
# A wrong answer: the verdict, the count, the score and the next question, in one message. The
# answer is heard once, as typed, and not again on Enter: the box, lower-cased to what it holds
# already, says nothing. (Enter comes once the typing has been heard, or Orca may take the typed
# text, reaching it behind the Enter key, for text the program put there.)
press '^x$' xdotool type x
press '^notification No\.' key Return
last_said_matches "^notification No\. Answer was: $(answer_to "$question")\. Qs Done 1\. Score 0\. $asking$"
! grep -qx x <<<"$said" || fail "the answer 'x' was said again on Enter"
question=$(question_in)

# A right one, typed as a capital.
type_answer '^notification Right!' "$(answer_to "$question" | tr '[:lower:]' '[:upper:]')"
last_said_matches "^notification Right! Good! Qs Done 2\. Score 20\. $asking$"
question=$(question_in)

echo "buttons:"
press '^Save Score push button\.$' key shift+Tab
last_said_is 'Save Score push button.'
press '^Quit push button\.$' key shift+Tab
last_said_is 'Quit push button.'
press '^Save Score push button\.$' key Tab
last_said_is 'Save Score push button.'
# Space saves; the button is then unavailable and the focus goes back to the answer box.
press '^notification Score saved\.$' key space
grep -qx 'Answer text.' <<<"$said" || fail "the focus did not return to the answer box"
last_said_is 'notification Score saved.'
cmp -s "$game/Score.txt" <(printf 'Ann made a score of 20\r\n') || fail "Score.txt after the save"

# Orca's flat review reads the window line by line: the counters' line carries their numbers, and
# the object under review is said with its state.
echo "review:"
press '.' key KP_Up # the current line
reviewed=$said
for _ in 1 2 3 4 5; do
    grep -qx 'Save Score Quit' <<<"$said" && break
    press '.' key KP_Page_Up # the next line
    reviewed+=$'\n'$said
done
grep -qx 'Qs Done 2 Score 20' <<<"$reviewed" || fail "flat review did not read the counters"
grep -qx 'Save Score Quit' <<<"$said" || fail "flat review did not reach the buttons"
press 'push button' key KP_Insert+KP_Begin
last_said_is 'Save Score push button grayed.'

# Save Score is unavailable now, so Tab goes round from Quit to the answer box.
press '^Quit push button\.$' key Tab
press '^Answer text\.$' key Tab

echo "a long answer:"
# The city's whole name brings the reminder, then is judged wrong.
press 'And lower case will do\.$' answer "$(city_of "$question")"
grep -qx 'alert Melquiz.' <<<"$said" || fail "the reminder box was not announced"
press '^notification No\.' key Return
last_said_is "notification No. Answer was: $(answer_to "$question"). Qs Done 3. Score 20. $(question_in)"
question=$(question_in)

echo "the end:"
type_answer '^notification Right!' "$(answer_to "$question")"
last_said_matches "^notification Right! Good! Qs Done 4\. Score 40\. $asking$"
question=$(question_in)
before=$(heard_so_far)
answer x
final="notification No. Answer was: $(answer_to "$question"). Qs Done 5. Score 40. Score saved."
for _ in $(seq 200); do
    spoken "$before" | grep -Fxq "$final" && break
    sleep 0.1
done
spoken "$before" | grep -Fxq "$final" || fail "the last verdict was not said: $(spoken "$before")"
# Said while the window was still up: Orca stops speaking for a program whose window has gone.
kill -0 "$pid" 2>/dev/null || fail "the program had ended before the last announcement was said"
printf '  %s\n' "type x, Return" "  $final"
# Until it ends, it takes no input: keys typed now change nothing.
xdotool type --delay 30 zz
xdotool key Tab
[[ $(answer_box_text) == x ]] || fail "the answer box took keys after the end: '$(answer_box_text)'"
kill -0 "$pid" 2>/dev/null || fail "the program ended before its keys could be tried"
expect_clean_exit || fail "the program did not end by itself"
cmp -s "$game/Score.txt" <(printf 'Ann made a score of 40\r\n') || fail "Score.txt at the end"

! grep -aq 'bad content sent to speak' "$log" || fail "Orca was sent something it cannot speak"
kill "$orca_pid" 2>/dev/null || true
echo "a whole game heard through Orca"
