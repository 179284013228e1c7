#!/usr/bin/env bash
# Runs a command with the buses a desktop session gives its programs: a session bus, and on it an
# accessibility bus (at-spi's launcher, its bus started at once, as a desktop's own programs have
# it started), each of this run's own and ended with it.
# Usage: bench/with_desktop_buses.sh COMMAND [ARGS...]
# DBUS_SESSION_BUS_ADDRESS is set for the command. Where DISPLAY is set, the launcher announces
# the accessibility bus on that X screen's root window too, as it does in an X11 session.
set -euo pipefail

work=$(mktemp -d)
cleanup() {
    # The launcher's bus daemon (whose registry ends with it) first, then the launcher, then the
    # session bus.
    local process
    for process in $( ([[ -n ${launcher_pid:-} ]] && pgrep -P "$launcher_pid") || true) \
        ${launcher_pid:-} ${bus_pid:-}; do
        kill "$process" 2>/dev/null && timeout 10 tail --pid="$process" -f /dev/null
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime"
# Settings read in memory only: the launcher asks GSettings whether accessibility is on, and
# the desktop's own settings are not this run's.
buses_env=(env XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus")
"${buses_env[@]}" dbus-daemon --session --nofork --address="unix:path=$work/runtime/bus" \
    >"$work/bus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 100); do
    [[ -S $work/runtime/bus ]] && break
    sleep 0.05
done
[[ -S $work/runtime/bus ]] || { echo "no session bus:" >&2; cat "$work/bus.log" >&2; exit 2; }

"${buses_env[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
launcher_pid=$!
# Up once it answers with the accessibility bus's address.
a11y_ready() {
    "${buses_env[@]}" dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | grep -q 'unix:'
}
for _ in $(seq 100); do
    a11y_ready && break
    sleep 0.05
done
a11y_ready || { echo "no accessibility bus:" >&2; cat "$work/at-spi.log" >&2; exit 2; }

export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
status=0
"$@" || status=$?
exit "$status"
