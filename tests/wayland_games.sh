#!/usr/bin/env bash
# Plays whole games in a row on native Wayland, under a compositor of its own nested on a private
# X screen (sway with WLR_BACKENDS=x11, weston's x11 backend, mutter --nested), with real keys
# typed into the compositor's window: "ab", Enter, Enter on the reminder, "l", Enter, Alt+Q. Every
# game must end with status 0 and its score saved. As root, the compositor and the program run as
# nobody, as a player would (sway refuses root).
# Usage: wayland_games.sh BINARY; MELQUIZ_COMPOSITOR picks the compositor (sway, weston, mutter),
# MELQUIZ_WAYLAND_GAMES how many games (20 unless told).
set -euo pipefail
binary=$(realpath "$1")
compositor=${MELQUIZ_COMPOSITOR:-sway}
games=${MELQUIZ_WAYLAND_GAMES:-20}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE

source "$(dirname "$0")/server_helpers.sh"

as_player=()
if [[ $(id -u) -eq 0 ]]; then
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 755 "$work"
    # Where the player may not pass through TMPDIR to it (a folder of root's own, mode 0700, as
    # the tests' own TMPDIR is), the player's folders go under /tmp, removed all the same.
    if ! "${as_player[@]}" test -x "$work"; then
        rmdir "$work"
        work=$(mktemp -d -p /tmp)
        chmod 755 "$work"
    fi
fi
mkdir -m 700 "$work/runtime" "$work/home" "$work/game"
[[ ${#as_player[@]} -eq 0 ]] || chown nobody:nogroup "$work/runtime" "$work/home" "$work/game"
player_env=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" LANG=C.UTF-8)
# The sanitizer build's settings go with the program.
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [[ -n ${!name:-} ]] && player_env+=("$name=${!name}")
done

start_xvfb
export DISPLAY=":$number"

# The compositor logs the protocol on its side (WAYLAND_DEBUG=server), which the program does not
# see: what it is told and asks for, the keyboard's focus among it. The games wait on that log.
socket=melquiz
case $compositor in
sway)
    printf 'xwayland disable\n' >"$work/sway.config"
    command=(sway -c "$work/sway.config")
    compositor_env=(WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
        WAYLAND_DISPLAY= DISPLAY="$DISPLAY")
    ;;
weston)
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\n' >"$work/weston.ini"
    command=(weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman
        --width=1024 --height=768 --socket="$socket")
    compositor_env=(DISPLAY="$DISPLAY")
    ;;
mutter)
    # mutter wants a session bus: one of the test's own, ended with it, its socket in the
    # runtime folder.
    (exec "${as_player[@]}" "${player_env[@]}" dbus-daemon --session --nofork \
        --address="unix:path=$work/runtime/bus") >"$work/bus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -S $work/runtime/bus ]] && break
        sleep 0.05
    done
    [[ -S $work/runtime/bus ]] || { echo "FAIL: no session bus:" >&2; cat "$work/bus.log" >&2; exit 1; }
    command=(mutter --nested --wayland --no-x11 --wayland-display="$socket")
    compositor_env=(DISPLAY="$DISPLAY" GSETTINGS_BACKEND=memory
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus")
    ;;
*)
    echo "wayland_games: unknown compositor '$compositor' (sway, weston, mutter)" >&2
    exit 2
    ;;
esac
command -v "${command[0]}" >/dev/null || { echo "FAIL: ${command[0]} is missing (scripts/test installs it)" >&2; exit 1; }
(cd "$work/home" && exec "${as_player[@]}" "${player_env[@]}" "${compositor_env[@]}" \
    WAYLAND_DEBUG=server "${command[@]}") >>"$work/compositor.log" 2>&1 &
pids+=($!)
# sway names its own socket (wayland-N); the others take the one given.
for _ in $(seq 200); do
    found=$(cd "$work/runtime" && ls -- wayland-[0-9] "$socket" 2>/dev/null | head -n1) || true
    [[ -n $found && -S $work/runtime/$found ]] && break
    sleep 0.05
done
[[ -n $found && -S $work/runtime/$found ]] ||
    { echo "FAIL: $compositor did not start:" >&2; tail -n 30 "$work/compositor.log" >&2; exit 1; }
socket=$found
# The compositor's X window, where the keys go.
for _ in $(seq 100); do
    window=$(xdotool search --maxdepth 1 --onlyvisible '' 2>/dev/null | head -n1) && [[ -n $window ]] && break
    sleep 0.05
done
[[ -n ${window:-} ]] || { echo "FAIL: no window of $compositor on the X screen" >&2; exit 1; }

# Waits until the log, past line FROM, shows the keyboard entering a surface after a toplevel
# titled TITLE was made (or, with TITLE empty, after anything at all); sets from past it.
wait_for_focus() { # TITLE
    local title=$1
    for _ in $(seq 200); do
        if tail -n +"$from" "$work/compositor.log" |
            awk -v t="set_title(\"$title\")" 'index($0, t) || t == "set_title(\"\")" { seen = 1 }
                seen && /wl_keyboard@[0-9]+\.enter\(/ { found = 1; exit } END { exit !found }'; then
            from=$(($(wc -l <"$work/compositor.log") + 1))
            return 0
        fi
        sleep 0.05
    done
    return 1
}

ok=0 crashed=0 stuck=0 again=0
for game in $(seq "$games"); do
    rm -f "$work/game/Score.txt"
    from=$(($(wc -l <"$work/compositor.log") + 1))
    (cd "$work/game" && ulimit -c 0 && exec "${as_player[@]}" "${player_env[@]}" \
        WAYLAND_DISPLAY="$socket" "$binary" Ann) >"$work/game.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    step=window
    xdotool windowfocus "$window" 2>/dev/null || true
    if wait_for_focus MelquizF1; then
        xdotool type --delay 10 ab
        xdotool key Return
        step=reminder
        if wait_for_focus Melquiz; then
            xdotool key Return
            step="window again"
            if wait_for_focus ''; then
                xdotool type --delay 10 l
                xdotool key Return alt+q
                step=end
            fi
        fi
    fi
    # Keys typed as a window takes the keyboard are at times lost on the compositor's way (about
    # 1 game in 150 under mutter): Alt+Q once more, counted, where the program still runs. A
    # program hung in its end takes no key, and still fails below.
    if [[ $step == end ]] && ! timeout 5 tail --pid="$pid" -f /dev/null; then
        again=$((again + 1))
        xdotool windowfocus "$window" 2>/dev/null || true
        xdotool key alt+q
    fi
    if ! timeout 20 tail --pid="$pid" -f /dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        stuck=$((stuck + 1))
        echo "game $game: still running at the $step; its output: $(tr '\n' '|' <"$work/game.log")" >&2
        continue
    fi
    status=0
    wait "$pid" || status=$?
    if [[ $status -eq 0 && -s $work/game/Score.txt ]]; then
        ok=$((ok + 1))
    else
        crashed=$((crashed + 1))
        echo "game $game: status $status, $( [[ -s $work/game/Score.txt ]] && echo saved || echo not saved); its output: $(tr '\n' '|' <"$work/game.log")" >&2
    fi
    # The log is only needed from here on.
    : >"$work/compositor.log"
done
echo "$compositor: $ok of $games games ended with status 0 and the score saved; $crashed ended otherwise, $stuck did not end ($again needed Alt+Q twice)"
[[ $ok -eq $games ]]
