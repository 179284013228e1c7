#!/usr/bin/env bash
# The menu entry as the desktop's launchers start it: installed from the build tree into a
# prefix of its own, started by GLib's launcher (gio launch, as GNOME's menus and rofi use it)
# and by dex (as i3 and other window managers' autostart use it), each from a folder that is
# not the home folder. Each game's Score.txt must land in the home folder, nothing elsewhere.
# Usage: desktop_entry_test.sh BUILD-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_helpers.sh"
build=$binary

fail() {
    echo "FAIL: $*" >&2
    [[ -z ${pid:-} ]] || kill "$pid" 2>/dev/null || true
    exit 1
}
for tool in gio dex; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/test installs it)"
done
prefix=$(new_dir)
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/org.example.Melquiz.desktop
[[ -f $entry ]] || fail "no menu entry installed at $entry"

# A home of the test's own, and the launchers' own settings and data inside the scratch folder:
# nothing of the machine's user is read or written. No session bus: GLib would announce the
# launch on one. The home folder's name has what a shell would split or expand.
home="$(new_dir)/Ann's home \$HOME \"x\""
mkdir "$home"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_DATA_DIRS=$prefix/share DBUS_SESSION_BUS_ADDRESS=disabled:
export PATH=$prefix/bin:$PATH

launch_and_play() { # LABEL COMMAND...: starts the entry with COMMAND and plays five wrong answers
    local label=$1 elsewhere
    shift
    elsewhere=$(new_dir)
    pid=
    rm -f "$home/Score.txt"
    (cd "$elsewhere" && exec "$@" </dev/null >/dev/null 2>&1) || fail "$label did not start the entry"
    id=$(find_window --name '^MelquizF1$') || fail "$label: no window titled MelquizF1"
    pid=$(xdotool getwindowpid "$id")
    [[ $(realpath "/proc/$pid/exe") == "$(realpath "$prefix/bin/Melquiz")" ]] ||
        fail "$label: the window is not the installed program's"
    [[ $(realpath "/proc/$pid/cwd") == "$(realpath "$home")" ]] ||
        fail "$label: the program runs in $(realpath "/proc/$pid/cwd"), not in the home folder"
    answer_five_wrong
    timeout 30 tail --pid="$pid" -s 0.1 -f /dev/null || fail "$label: still running after five answers"
    cmp -s "$home/Score.txt" <(printf 'FromHardCode made a score of 0\r\n') ||
        fail "$label: ~/Score.txt holds: $(od -c "$home/Score.txt" 2>&1)"
    [[ -z $(ls -A "$elsewhere") ]] || fail "$label: files written where it ran: $(ls -A "$elsewhere")"
    echo "$label, from another folder: the quiz ran in the home folder and saved ~/Score.txt"
}
launch_and_play "gio launch" gio launch "$entry"
launch_and_play "dex" dex "$entry"
