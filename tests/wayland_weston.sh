#!/usr/bin/env bash
# Starts the real program on Wayland, under a weston of its own (headless, in a private runtime
# directory), where Qt draws the window's frame itself: the outer rectangle, frame included, is
# the design's 399 x 343. Measured on weston's own screenshots against a plain background.
set -euo pipefail
binary=$(realpath "$1")
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

work=$(mktemp -d)
cleanup() {
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
    [[ -n ${weston_pid:-} ]] && kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime" "$work/run"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/config
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff204060\n' \
    >"$work/weston.ini"
# --debug lets weston-screenshooter in.
weston --config="$work/weston.ini" --backend=headless-backend.so --use-pixman --width=1280 \
    --height=1024 --socket=melquiz --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/melquiz ]] && break
    sleep 0.05
done
[[ -S $XDG_RUNTIME_DIR/melquiz ]] || { echo "FAIL: weston did not start:" >&2; cat "$work/weston.log" >&2; exit 1; }
export WAYLAND_DISPLAY=melquiz

(cd "$work/run" && exec env QT_QPA_PLATFORM=wayland "$binary" Ann) &
pid=$!

# Prints "WxH+X+Y" of what stands out from the background, from a fresh screenshot.
outer() {
    local shot
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter) >/dev/null 2>&1 || return 1
    shot=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n1)
    [[ -n $shot ]] || return 1
    convert "$shot" -fill black -opaque 'srgb(32,64,96)' -trim -format '%wx%h%O' info: 2>/dev/null
}

# The design's rectangle three times running: the window is up and settled. (A loaded machine
# can show the window a while at its first size, before its frame is counted.)
last='' same=0
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended" >&2; exit 1; }
    now=$(outer || true)
    if [[ ${now%%[+-]*} == 399x343 && $now == "$last" ]]; then
        ((++same >= 2)) && break
    else
        same=0
    fi
    last=$now
    sleep 0.2
done
[[ ${now%%[+-]*} == 399x343 ]] || { echo "FAIL: the outer rectangle is $now, not 399x343" >&2; exit 1; }
echo "ok: outer rectangle ${now%%[+-]*} (frame drawn by Qt), at ${now#*x343} where weston put it"
