# Sourced by the tests that run Windows programs under Wine. start_wine DIR makes a fresh 64-bit
# prefix in DIR/prefix, with DIR/home as the Unix home (so nothing reaches the real one), and
# leaves a persistent wineserver running for it; stop_wine ends that server and waits for it.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/win32/wine_prefix.sh"

start_wine() {
    local dir=$1
    export WINEPREFIX=$dir/prefix WINEARCH=win64 WINEDEBUG=-all HOME=$dir/home LANG=C.UTF-8
    # Wine would otherwise copy every shortcut an installer makes into the Unix desktop's menus.
    export WINEDLLOVERRIDES=winemenubuilder.exe=d
    unset LC_ALL LC_CTYPE
    mkdir -p "$HOME" "$WINEPREFIX"
    # With its output on a pipe, every Wine start would wait for helpers holding that pipe.
    wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot -i </dev/null >/dev/null 2>&1
    # Wine ends its desktop process a few seconds after the last program; one started while it
    # goes waits 10 s for a service and may miss it. A program that waits for a line that never
    # comes keeps the session up, as the Windows shell would be.
    mkfifo "$dir/hold"
    wine cmd /c 'set /p line=' <"$dir/hold" >/dev/null 2>&1 &
    exec {wine_hold}>"$dir/hold"
    ln -s /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    # Wine links the profile's folders (Documents, Desktop, ...) to the Unix home; make them
    # folders of their own, as on Windows, so a file written there is found in the one meant.
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
        [[ -L $link ]] && rm "$link" && mkdir "$link"
    done
    return 0
}

stop_wine() {
    [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]] || return 0
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    forget_wine_tmpdir "$WINEPREFIX"
}

# Whether a program of this prefix runs whose command line starts with TEXT.
wine_running() {
    local proc
    for proc in /proc/[0-9]*; do
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$proc/environ" 2>/dev/null &&
            head -zn1 "$proc/cmdline" 2>/dev/null | grep -qzF -- "$1" && return 0
    done
    return 1
}

# Prints a value of the registry (KEY NAME), as reg query shows it.
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p"
}

# The Unix path of a Windows path in the prefix (C:\... only).
unix_path() {
    local path=${1#[Cc]:}
    printf '%s/drive_c%s\n' "$WINEPREFIX" "${path//\\//}"
}
