#!/usr/bin/env bash
# Runs a program on the buses of bench/with_desktop_buses.sh and prints the D-Bus method calls it
# made, watched by dbus-monitor: a line for the session bus and one for the accessibility bus,
# each the calls' names in order (a property read with the property's name).
# Usage: bench/bus_calls.sh PROGRAM [ARG...]
set -euo pipefail

work=$(mktemp -d)
cleanup() {
    local process
    for process in ${session_pid:-} ${a11y_pid:-}; do
        kill "$process" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | tr -d ' ')
dbus-monitor --session >"$work/session" 2>&1 &
session_pid=$!
dbus-monitor --address "$a11y" >"$work/a11y" 2>&1 &
a11y_pid=$!
# A monitor is in place once the bus has taken its name back (it only listens from then on); the
# program has left a bus once the bus has said so (its name's owner changed, a second time).
seen() { # FILE PATTERN COUNT
    for _ in $(seq 200); do
        [[ $(grep -c "$2" "$1") -ge $3 ]] && return 0
        sleep 0.05
    done
    echo "bus_calls: dbus-monitor did not see '$2' $3 times" >&2
    return 1
}
seen "$work/session" 'member=NameLost' 1
seen "$work/a11y" 'member=NameLost' 1
"$@" >/dev/null
seen "$work/session" 'member=NameOwnerChanged' 2
seen "$work/a11y" 'member=NameOwnerChanged' 2
calls() { # FILE: the method calls' names, a Get with the name of the property read
    awk '/^method call / { if (name != "") printf "%s ", name; match($0, /member=[A-Za-z]+/)
                           name = substr($0, RSTART + 7, RLENGTH - 7); strings = 0; next }
         name == "Get" && /^ +string / { if (++strings == 2) { gsub(/"/, "", $2); name = "Get(" $2 ")" } }
         END { if (name != "") print name; else print "" }' "$1"
}
echo "session: $(calls "$work/session")"
echo "accessibility: $(calls "$work/a11y")"
