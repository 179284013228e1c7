#!/usr/bin/env bash
# The Wine prefix the Windows build's tests share, and its wineserver.
#   wine_prefix.sh start PREFIX   makes the prefix once, then starts its wineserver
#   wine_prefix.sh stop PREFIX    stops that wineserver (and no other)
# Also sourced by the scripts that make a prefix of their own: make_wine_prefix PREFIX.
set -euo pipefail

wine_environment() {
    export WINEPREFIX=$1 WINEDEBUG=-all LANG=C.UTF-8
    export WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
    unset LC_ALL LC_CTYPE
}

# Wine's server keeps its socket in a folder it makes in TMPDIR, names that folder in the prefix's
# "wineserver" file, and leaves both behind when it ends. Once the prefix's server has ended this
# removes them, so nothing stays in TMPDIR and a copy of the prefix gets a folder of its own.
forget_wine_tmpdir() { # PREFIX
    local name
    name=$(cat "$1/wineserver" 2>/dev/null) || return 0
    [[ $name =~ ^wine-[A-Za-z0-9]+$ ]] && rm -rf "${TMPDIR:-/tmp}/$name"
    rm -f "$1/wineserver"
}

# A 64-bit prefix with Wine's own fonts where Windows programs look for them (Debian's Wine does
# not find them otherwise) and no crash dialog, which would hang a test instead of failing it.
make_wine_prefix() (
    wine_environment "$1"
    unset DISPLAY WAYLAND_DISPLAY
    [[ -f $WINEPREFIX/.melquiz-ready ]] && exit 0
    rm -rf "$WINEPREFIX"
    WINEARCH=win64 wineboot -i </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wineserver -k || true
    wineserver -w
    touch "$WINEPREFIX/.melquiz-ready"
)

# A server whose output goes nowhere: one that writes to a pipe makes every Wine start wait for
# the pipe's reader. It stays up between the tests, and ends by itself should no stop come.
start_wineserver() (
    wine_environment "$1"
    unset DISPLAY WAYLAND_DISPLAY
    wineserver -k 2>/dev/null || true
    wineserver -p600 </dev/null >/dev/null 2>&1
    wine wineboot </dev/null >/dev/null 2>&1
)

stop_wineserver() (
    wine_environment "$1"
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    forget_wine_tmpdir "$1"
)

# A copy of the fresh prefix that no test runs in, for the tests that need a prefix of their own:
# copying the shared one while other tests add and remove files in it can fail.
make_template() {
    rm -rf "$1.template"
    cp -a "$1" "$1.template"
    rm -f "$1.template/wineserver"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    case ${1:-} in
    start) make_wine_prefix "$2" && make_template "$2" && start_wineserver "$2" ;;
    stop) stop_wineserver "$2" ;;
    *) echo "usage: $0 start|stop PREFIX" >&2; exit 2 ;;
    esac
fi
