#!/usr/bin/env bash
# Started where no session bus exists (a bare X server, a remote shell), the program starts none:
# D-Bus's X11 autolaunch would start a dbus-daemon for the accessibility bridge that outlives the
# program. It runs in a process namespace of its own, so every process left behind is seen, and
# none of another test's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${MELQUIZ_IN_NAMESPACE:-} ]]; then
    exec "$here/in_pid_namespace.sh" env -u DBUS_SESSION_BUS_ADDRESS MELQUIZ_IN_NAMESPACE=1 \
        "$0" "$@"
fi
source "$here/x_helpers.sh" # from here on, on a private X screen with openbox

work=$(new_dir)
# A runtime directory with no user bus in it.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR" "$work/game"

# Every process of the namespace but the ps that lists them.
processes() {
    ps -e -o pid=,comm= >"$1.all"
    grep -v ' ps$' "$1.all" | sort >"$1"
}
processes "$work/before"
start_quiz "$work/game" Ann
wait_for_focus "$id" || { echo "FAIL: the window got no keyboard focus" >&2; exit 1; }
# A bus started since (the window manager's own, which the X screen's set-up gives it, is older).
processes "$work/running"
if comm -13 "$work/before" "$work/running" | grep -Eq ' (dbus-daemon|dbus-launch)$'; then
    echo "FAIL: a session bus was started:" >&2
    ps -e -o pid,ppid,args >&2
    kill "$pid"
    exit 1
fi
xdotool key alt+q
expect_clean_exit
processes "$work/after"
left=$(comm -13 "$work/before" "$work/after")
[[ -z $left ]] || { echo "FAIL: left behind: $left" >&2; exit 1; }
echo "no session bus started, no process left behind"
