#!/usr/bin/env bash
# On the buses of a desktop session, as the start-up benchmark gives them (a session bus, and on
# it at-spi's accessibility bus: bench/with_desktop_buses.sh), a game from start to Quit makes no
# D-Bus call of the program's own, only the accessibility bridge's look at whether a screen
# reader is on (dbus-monitor watching both buses: bench/bus_calls.sh). The accessibility bus is
# a desktop's (owned on the session bus, announced on the X screen), and the buses end with the
# run, leaving no process and nothing in TMPDIR. In a process namespace of its own, so every
# process left behind is seen, and none of another test's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=$here/../bench

if [[ -z ${MELQUIZ_IN_NAMESPACE:-} ]]; then
    exec "$here/in_pid_namespace.sh" env MELQUIZ_IN_NAMESPACE=1 "$0" "$@"
fi
source "$here/x_helpers.sh" # from here on, on a private X screen with openbox

case ${MELQUIZ_STAGE:-} in
play) # one wrong answer, then Quit, which saves
    start_quiz "$MELQUIZ_GAME" Ann
    wait_for_focus "$id" || { echo "FAIL: the window got no keyboard focus" >&2; exit 1; }
    xdotool type --delay 10 x
    xdotool key Return alt+q
    expect_clean_exit
    exit
    ;;
buses) # on the buses: what they are, then the game's calls on them
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ')
    [[ $address == unix:* ]] || { echo "FAIL: no accessibility bus on the session bus" >&2; exit 1; }
    announced=$(xprop -root AT_SPI_BUS | sed -n 's/^AT_SPI_BUS(STRING) = "\(.*\)"$/\1/p')
    [[ $announced == "$address" ]] ||
        { echo "FAIL: the X screen announces '$announced', not '$address'" >&2; exit 1; }
    MELQUIZ_STAGE=play "$bench/bus_calls.sh" "$0" "$binary"
    exit
    ;;
esac

work=$(new_dir)
mkdir "$work/game" "$work/tmp"
processes() { # FILE: every process of the namespace but the ps that lists them
    ps -e -o pid=,comm= >"$1.all"
    grep -v ' ps$' "$1.all" | sort >"$1"
}
processes "$work/before"
TMPDIR=$work/tmp MELQUIZ_STAGE=buses MELQUIZ_GAME=$work/game "$bench/with_desktop_buses.sh" \
    "$0" "$binary" >"$work/calls"
processes "$work/after"

cmp -s "$work/game/Score.txt" <(printf 'Ann made a score of 0\r\n') ||
    { echo "FAIL: the game did not run to its save" >&2; exit 1; }
# The bridge's look: the bus's own calls (its name, watching owners and matches) and the two
# property reads; on the accessibility bus, the bus's own calls alone.
session=$(sed -n 's/^session: //p' "$work/calls")
a11y=$(sed -n 's/^accessibility: //p' "$work/calls")
[[ " $session " == *" Get(IsEnabled) "* ]] ||
    { echo "FAIL: the bridge's look at the session bus was not seen: $session" >&2; exit 1; }
for call in $session; do
    case $call in
    Hello | AddMatch | RemoveMatch | NameHasOwner | GetNameOwner | "Get(ScreenReaderEnabled)" | "Get(IsEnabled)") ;;
    *) echo "FAIL: a call of the program's own on the session bus: $call (all: $session)" >&2; exit 1 ;;
    esac
done
for call in $a11y; do
    case $call in
    Hello | AddMatch | RemoveMatch) ;;
    *) echo "FAIL: a call on the accessibility bus: $call (all: $a11y)" >&2; exit 1 ;;
    esac
done
left=$(comm -13 "$work/before" "$work/after")
[[ -z $left ]] || { echo "FAIL: left behind: $left" >&2; exit 1; }
[[ -z $(ls -A "$work/tmp") ]] || { echo "FAIL: left in TMPDIR: $(ls -A "$work/tmp")" >&2; exit 1; }
echo "on a desktop's buses: session bus '$session', accessibility bus '$a11y'; nothing left"
