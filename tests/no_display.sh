#!/usr/bin/env bash
# Started with no display it can use, on the X path and the Wayland path and mixed, the program
# says so in one line naming what it looked at and ends with status 1, leaving no core file (with
# core files allowed) and nothing else in its folder; where one of the platforms Qt tries has a
# display (another's failing first, or the platform named that needs none), it starts as before.
# Against real servers of the test's own: an X server, one that lets no one in without its
# cookie, and a headless weston.
set -euo pipefail
binary=$(realpath "$1")
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE QT_QPA_PLATFORM XAUTHORITY

source "$(dirname "$0")/server_helpers.sh"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/config

start_xvfb
live=$number
touch "$work/cookie"
xauth -f "$work/cookie" add ":0" . "$(mcookie)" # the cookie's display is not checked by Xvfb
start_xvfb -auth "$work/cookie"
guarded=$number
# A display number with no server: neither its socket in the file system nor an abstract one.
dead=977
while [[ -e /tmp/.X11-unix/X$dead ]] || grep -q "@/tmp/.X11-unix/X$dead\$" /proc/net/unix; do
    ((++dead))
done

weston --backend=headless-backend.so --use-pixman --width=640 --height=480 --socket=live \
    >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/live ]] && break
    sleep 0.05
done
[[ -S $XDG_RUNTIME_DIR/live ]] || { echo "FAIL: weston did not start:" >&2; cat "$work/weston.log" >&2; exit 1; }

cores_seen=yes # where cores go to a program (a | in core_pattern), none lands in the folder
[[ $(cat /proc/sys/kernel/core_pattern) == '|'* ]] && cores_seen=no
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the program in a fresh folder with core files allowed and the environment given; sets
# status and err (its stderr) and leaves the folder in dir.
run() { # ENV-ASSIGNMENT...
    dir=$(mktemp -d "$work/run.XXXXXX")
    status=0
    (
        cd "$dir"
        ulimit -c unlimited 2>/dev/null || ulimit -c "$(ulimit -H -c)"
        exec timeout 20 env "$@" "$binary" Ann
    ) 2>"$work/err" || status=$?
    err=$(cat "$work/err")
}

# Expects the one line, status 1 and an empty folder. Before the line, only what OTHER matches
# (an X server's own reason for refusing, which libxcb writes out).
refused() { # OTHER FRAGMENT ENV-ASSIGNMENT...
    local other=$1 fragment=$2 case="${*:3}"
    shift 2
    run "$@"
    local last=${err##*$'\n'} before=
    [[ $err == *$'\n'* ]] && before=${err%$'\n'*}
    [[ $status -eq 1 ]] || fail "[$case] exit status $status, not 1; stderr: $err"
    [[ $last == "Melquiz: no display to show the window on: "* ]] || fail "[$case] said: $err"
    [[ $last == *"$fragment"* ]] || fail "[$case] does not say '$fragment': $last"
    if [[ -n $before ]] && printf '%s\n' "$before" | grep -Evq "$other"; then
        fail "[$case] more than the one line: $err"
    fi
    [[ -z $(ls -A "$dir") ]] || fail "[$case] left in its folder: $(ls -A "$dir")"
    echo "ok [$case]: $last"
}

# Expects the program to be running a while later (its window up, where on X), then ends it.
starts() { # ENV-ASSIGNMENT...
    local case="$*"
    dir=$(mktemp -d "$work/run.XXXXXX")
    (cd "$dir" && exec env "$@" "$binary" Ann) 2>"$work/err" &
    local pid=$! display=
    pids+=("$pid")
    for assignment in "$@"; do [[ $assignment == DISPLAY=* ]] && display=${assignment#DISPLAY=}; done
    if [[ $display == ":$live" && $case != *QT_QPA_PLATFORM=offscreen* ]]; then
        for _ in $(seq 100); do
            DISPLAY=$display xdotool search --onlyvisible --name '^MelquizF1$' >/dev/null 2>&1 && break
            sleep 0.1
        done
    fi
    sleep 2
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        echo "ok [$case]: started"
    else
        fail "[$case] did not start: $(cat "$work/err")"
    fi
    wait "$pid" 2>/dev/null || true
}

nowhere="WAYLAND_DISPLAY not set"
refused - "DISPLAY not set; $nowhere" -u DISPLAY
refused - "DISPLAY \":$dead\": no X server there lets this program in; $nowhere" DISPLAY=:$dead
refused - 'DISPLAY empty' DISPLAY=
refused "^(Authorization required.*|)$" "DISPLAY \":$guarded\": no X server there lets this program in" DISPLAY=:$guarded \
    XAUTHORITY=$work/no-cookie
refused - "WAYLAND_DISPLAY \"nosuch\": no Wayland compositor at $XDG_RUNTIME_DIR/nosuch" \
    WAYLAND_DISPLAY=nosuch
refused - "WAYLAND_DISPLAY \"nosuch\": no Wayland compositor at $XDG_RUNTIME_DIR/nosuch: No such file or directory; DISPLAY \":$dead\"" \
    WAYLAND_DISPLAY=nosuch DISPLAY=:$dead
refused - "WAYLAND_DISPLAY \"$work/gone\": no Wayland compositor at $work/gone" \
    WAYLAND_DISPLAY="$work/gone"
refused - "XDG_SESSION_TYPE \"wayland\"; $nowhere: no Wayland compositor at $XDG_RUNTIME_DIR/wayland-0" \
    XDG_SESSION_TYPE=wayland DISPLAY=:$dead
refused - "WAYLAND_DISPLAY \"live\": XDG_RUNTIME_DIR not set; DISPLAY not set" \
    -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=live
refused - 'QT_QPA_PLATFORM "xcb": DISPLAY not set' QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=live
refused - "QT_QPA_PLATFORM \"wayland\": $nowhere" QT_QPA_PLATFORM=wayland DISPLAY=:$live
refused - "QT_QPA_PLATFORM \"wayland;xcb\": WAYLAND_DISPLAY \"nosuch\": no Wayland compositor" \
    QT_QPA_PLATFORM="wayland;xcb" WAYLAND_DISPLAY=nosuch DISPLAY=:$dead

starts DISPLAY=:$live
starts WAYLAND_DISPLAY=nosuch DISPLAY=:$live
starts WAYLAND_DISPLAY=live DISPLAY=:$dead
starts XDG_SESSION_TYPE=x11 WAYLAND_DISPLAY=live
starts QT_QPA_PLATFORM="wayland;xcb" WAYLAND_DISPLAY=nosuch DISPLAY=:$live
starts QT_QPA_PLATFORM=offscreen

[[ $cores_seen == yes ]] || echo "note: core files go to $(cat /proc/sys/kernel/core_pattern); status 1 alone shows there was no abort"
[[ $failures -eq 0 ]] || { echo "$failures case(s) failed" >&2; exit 1; }
