#!/usr/bin/env bash
# The Windows installer as a person meets it, under Wine in a fresh prefix: a silent install;
# the files, the Start menu shortcut and the entry in the list of installed programs; the program
# started from its shortcut, in Documents wherever that folder is (moved elsewhere, or missing:
# then the profile folder), and games played with real keys; with the program running, the
# installer and the uninstaller failing and changing nothing; the installer run again (an
# upgrade, in place); a silent uninstall that leaves nothing it made, even after the next
# restart, and keeps the player's Score.txt.
# Usage: windows_install_test.sh MELQUIZ.EXE LNKINFO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ -f ${1:-} ]] || {
    echo "FAIL: no Windows program at '${1:-}' (scripts/test builds build-win/Melquiz.exe;" \
        "CMake's MELQUIZ_WINDOWS_EXE names another)" >&2
    exit 1
}
source "$here/x_helpers.sh"
source "$here/wine_helpers.sh"
lnkinfo=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(new_dir)
trap 'stop_wine; rm -rf "$scratch"' EXIT

version=$(bash -c 'source "$1"; melquiz_version' _ "$here/../scripts/deps.sh")
"$here/../scripts/package-windows" --exe "$binary" --out "$work/out" >/dev/null
setup=$work/out/Melquiz-$version-setup.exe
# The same program, built again: an upgrade must replace the installed exe by this one.
perl -0777 -pe 's/capital of England\?/capital of Englanx?/' "$binary" >"$work/Melquiz.exe"
"$here/../scripts/package-windows" --exe "$work/Melquiz.exe" --out "$work/upgrade" >/dev/null
# What each installer puts in place: the exe it ships, the same as its zip's.
unzip -p "$work/out/Melquiz-$version-windows-x86_64.zip" Melquiz.exe >"$work/shipped.exe"
unzip -p "$work/upgrade/Melquiz-$version-windows-x86_64.zip" Melquiz.exe >"$work/upgrade.exe"
cmp -s "$work/shipped.exe" "$work/upgrade.exe" && fail "the other build packages as the same exe"

start_wine "$work/wine"
snapshot() { (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort); }
snapshot >"$work/before"

# Where this Windows keeps things, as its programs are told.
folders='HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
user_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
start_menu=$(reg_value "$folders" 'Common Programs')
documents=$(unix_path "$(reg_value "$user_folders" Personal)")
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Melquiz'
instdir=$(unix_path 'C:\Program Files\Melquiz')
[[ -n $start_menu && -d $documents ]] || fail "no Start menu or Documents folder in the prefix"

wine "$setup" /S || fail "the silent install ended with status $?"

expect_installed() { # EXE: the program the last install put there
    [[ $(ls -A "$instdir" | tr '\n' ' ') == "LICENSE.txt Melquiz.exe MelquizStart.exe README.txt Uninstall.exe " ]] ||
        fail "Program Files\\Melquiz holds: $(ls -A "$instdir" | tr '\n' ' ')"
    cmp -s "$1" "$instdir/Melquiz.exe" || fail "the installed Melquiz.exe is not the one packaged"
    cmp -s <(printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$here/../packaging/windows/README.txt") "$instdir/README.txt" ||
        fail "README.txt is not the players' README in Windows text"
    cmp -s <(printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$here/../LICENSE") "$instdir/LICENSE.txt" ||
        fail "LICENSE.txt is not the licence in Windows text"
    [[ ! -e $(unix_path 'C:\Program Files (x86)\Melquiz') ]] || fail "installed as a 32-bit program"

    # The shortcut, read from its bytes.
    local links
    links=$(cd "$WINEPREFIX/drive_c" && find . -iname '*.lnk')
    [[ $links == "./ProgramData/Microsoft/Windows/Start Menu/Programs/Melquiz.lnk" ]] ||
        fail "shortcuts in the prefix: $links"
    diff -u - <("$lnkinfo" "$(unix_path "$start_menu")/Melquiz.lnk") <<'EOF' || fail "the shortcut is wrong"
target=C:\Program Files\Melquiz\MelquizStart.exe
workdir=
arguments=
icon=C:\Program Files\Melquiz\Melquiz.exe
iconindex=0
show=1
description=A capital-cities quiz
EOF

    # The entry in the list of installed programs, in the 64-bit registry.
    local name expected value
    while IFS='|' read -r name expected; do
        value=$(reg_value "$key" "$name")
        [[ $value == "$expected" ]] || fail "$name is '$value', not '$expected'"
    done <<EOF
DisplayName|Melquiz
DisplayVersion|$version
Publisher|Melquiz developers
URLInfoAbout|https://www.example.org/melquiz
DisplayIcon|C:\\Program Files\\Melquiz\\Melquiz.exe,0
InstallLocation|C:\\Program Files\\Melquiz
UninstallString|"C:\\Program Files\\Melquiz\\Uninstall.exe"
QuietUninstallString|"C:\\Program Files\\Melquiz\\Uninstall.exe" /S
NoModify|0x1
NoRepair|0x1
EOF
    # The size in KiB of what the folder holds, give or take the rounding of each file.
    local size kib
    size=$(reg_value "$key" EstimatedSize)
    kib=$(($(cat "$instdir"/* | wc -c) / 1024))
    ((size >= kib && size <= kib + 4)) || fail "EstimatedSize is $size KiB, the files make $kib"
    ! wine reg query 'HKLM\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Melquiz' \
        >/dev/null 2>&1 || fail "registered as a 32-bit program"
}
expect_installed "$work/shipped.exe"
echo "installed: the files, the shortcut and the uninstall entry are there"

# Started from its shortcut by the shell, as from the Start menu, from a folder that is not
# Documents: the shortcut alone must say where the program runs. Sets pid and id.
mkdir "$work/elsewhere"
start_from_menu() { # FOLDER: where the quiz must run
    (cd "$work/elsewhere" && wine start "$start_menu\\Melquiz.lnk") || fail "the shortcut did not start"
    started_in "$1"
}
started_in() { # FOLDER
    id=$(timeout 30 xdotool search --sync --onlyvisible --name '^MelquizF1$' | head -n1) ||
        fail "no window titled MelquizF1"
    pid=$(xdotool getwindowpid "$id")
    [[ $(tr '\0' '\n' </proc/"$pid"/cmdline | head -n1) == 'C:\Program Files\Melquiz\Melquiz.exe' ]] ||
        fail "the window is not the installed program's: $(tr '\0' ' ' </proc/"$pid"/cmdline)"
    [[ $(realpath /proc/"$pid"/cwd) == "$(realpath "$1")" ]] ||
        fail "the program runs in $(realpath /proc/"$pid"/cwd), not in $1"
}
finish_game() { # FOLDER NAME: five answers, the score saved in FOLDER, nothing where wine start ran
    answer_five_wrong
    timeout 30 tail --pid="$pid" -s 0.1 -f /dev/null || fail "the program is still running after five answers"
    cmp -s "$1/Score.txt" <(printf '%s made a score of 0\r\n' "$2") ||
        fail "$1/Score.txt holds: $(od -c "$1/Score.txt" 2>&1)"
    [[ -z $(ls -A "$work/elsewhere") ]] || fail "files written where wine start ran: $(ls -A "$work/elsewhere")"
}
start_from_menu "$documents"

# With the quiz running, neither the installer nor the uninstaller may say it did its work:
# silently each ends with a non-zero exit code and changes nothing it installed.
owned() { # every byte the installer put in place: the folder, the shortcut, the uninstall entry
    (cd "$instdir" && sha256sum -- * | LC_ALL=C sort)
    sha256sum <"$(unix_path "$start_menu")/Melquiz.lnk"
    wine reg query "$key" | tr -d '\r'
}
owned >"$work/owned"
refused_while_running() { # PROGRAM ARGS...
    local name status=0
    name=$(basename "$1")
    wine "$@" </dev/null >/dev/null 2>&1 || status=$?
    ((status == 2)) || fail "$name over a running Melquiz ended with status $status, not 2"
    diff -u "$work/owned" <(owned) || fail "$name over a running Melquiz changed the install"
    kill -0 "$pid" || fail "the quiz ended while $name ran"
    echo "$name ${*:2} with Melquiz running: status $status, nothing changed"
}
refused_while_running "$work/upgrade/Melquiz-$version-setup.exe" /S
refused_while_running "$instdir/Uninstall.exe" /S

# Started by a person, each asks to close the quiz first, Retry or Cancel. KEY goes to the
# window titled TITLE once there are COUNT, to the smallest of them (a box over the page; the
# page's title ends in a space).
press_in() { # TITLE COUNT KEY
    local windows=() window smallest='' size least=
    for _ in $(seq 300); do
        mapfile -t windows < <(xdotool search --onlyvisible --name "^$1 ?\$" 2>/dev/null)
        ((${#windows[@]} == $2)) && break
        sleep 0.1
    done
    ((${#windows[@]} == $2)) || fail "$2 windows titled '$1' expected, ${#windows[@]} found"
    for window in "${windows[@]}"; do
        size=$(xdotool getwindowgeometry --shell "$window" | awk -F= '/^(WIDTH|HEIGHT)=/ { a = a ? a * $2 : $2 } END { print a }')
        [[ -n $least ]] && ((size >= least)) && continue
        least=$size smallest=$window
    done
    xdotool windowactivate --sync "$smallest"
    [[ -z $3 ]] || xdotool key "$3"
}
wine "$instdir/Uninstall.exe" </dev/null >/dev/null 2>&1 &
uninstall=$!
press_in 'Melquiz Uninstall' 1 Return # "Remove Melquiz from this computer?": OK
press_in 'Melquiz Uninstall' 2 Escape # "Melquiz is running. ...": Cancel
press_in 'Melquiz Uninstall' 1 Return # "Melquiz not removed": Close
status=0
wait "$uninstall" || status=$?
((status == 2)) || fail "the uninstaller, cancelled over a running Melquiz, ended with status $status"
diff -u "$work/owned" <(owned) || fail "the uninstaller, cancelled over a running Melquiz, changed the install"
echo "Uninstall.exe with Melquiz running, Cancel: status 2, nothing changed"
wine "$work/upgrade/Melquiz-$version-setup.exe" </dev/null >/dev/null 2>&1 &
setup=$!
press_in 'Melquiz Setup' 1 Return # the welcome page: Next
press_in 'Melquiz Setup' 1 Return # the licence: I Agree (the folder is not asked: an upgrade)
press_in 'Melquiz Setup' 2 '' # "Melquiz is running. ...", left open while the game ends
finish_game "$documents" FromHardCode
echo "started from the shortcut in Documents; after five answers Score.txt is there"
press_in 'Melquiz Setup' 2 Return # Retry, with the quiz closed: it installs
for _ in $(seq 300); do
    cmp -s "$work/upgrade.exe" "$instdir/Melquiz.exe" && break
    sleep 0.1
done
# Then Next and Finish, whichever page is on show, until the installer has ended.
for _ in $(seq 60); do
    kill -0 "$setup" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --name '^Melquiz Setup ?$' 2>/dev/null | head -n1) &&
        xdotool windowactivate --sync "$window" key Return 2>/dev/null || true
    sleep 0.5
done
! kill -0 "$setup" 2>/dev/null || fail "the installer did not end after Retry"
status=0
wait "$setup" || status=$?
((status == 0)) || fail "the installer, retried once the quiz had ended, ended with status $status"
expect_installed "$work/upgrade.exe"
echo "the installer with Melquiz running: asked to close it, Retry then installed"

# Documents moved elsewhere (as OneDrive or folder redirection do): the quiz runs there. Gone
# (a folder on a drive not there now): the quiz runs in the profile folder. The player's own
# shortcut with a name after the starter gives the quiz that name.
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
profile=$(dirname "$documents")
moved='C:\Moved Docs & more'
mkdir "$(unix_path "$moved")"
wine reg add "$shell_folders" /v Personal /t REG_EXPAND_SZ /d "$moved" /f >/dev/null 2>&1
start_from_menu "$(unix_path "$moved")"
finish_game "$(unix_path "$moved")" FromHardCode
echo "Documents moved to $moved: the quiz ran there and saved Score.txt there"
wine reg add "$shell_folders" /v Personal /t REG_EXPAND_SZ /d 'C:\No such folder\Documents' /f >/dev/null 2>&1
start_from_menu "$profile"
finish_game "$profile" FromHardCode
[[ ! -e $(unix_path 'C:\No such folder') ]] || fail "the starter made the missing Documents folder"
echo "Documents missing: the quiz ran in the profile folder and saved Score.txt there"
(cd "$work/elsewhere" && wine 'C:\Program Files\Melquiz\MelquizStart.exe' 'Ann Lee' >/dev/null 2>&1) ||
    fail "the starter did not start"
started_in "$profile"
finish_game "$profile" 'Ann Lee'
echo "the starter with a name after it: the quiz got the name"
rm -r "$(unix_path "$moved")" "$profile/Score.txt"
wine reg add "$shell_folders" /v Personal /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' /f >/dev/null 2>&1

# Run again with another build and another folder asked for: the copy there is upgraded in place.
wine "$work/upgrade/Melquiz-$version-setup.exe" /S '/D=C:\Elsewhere' ||
    fail "the upgrade ended with status $?"
[[ ! -e $(unix_path 'C:\Elsewhere') ]] || fail "the upgrade installed a second copy"
expect_installed "$work/upgrade.exe"
echo "run again, the installer upgrades the installed copy in place"

# The uninstall command the list of installed programs holds, as it holds it. It does its work
# before it returns, but for its own file, which a copy of it in Temp deletes once it has ended,
# with the folder: wait for that copy to end.
quiet=$(reg_value "$key" QuietUninstallString)
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
wine "$uninstaller" ${quiet##*\" } || fail "the uninstaller ended with status $?"
[[ ! -e $instdir || $(ls -A "$instdir") == Uninstall.exe ]] || fail "the uninstaller left: $(ls -A "$instdir")"
for _ in $(seq 300); do
    wine_running '\Temp\ns' || break
    sleep 0.1
done
! wine_running '\Temp\ns' || fail "the uninstaller's copy is still running"
[[ ! -e $instdir ]] || fail "Program Files\\Melquiz is left: $(ls -A "$instdir")"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
# The copy in Temp can only be deleted once it has ended, at the next restart, as on Windows.
wine wineboot -r </dev/null >/dev/null 2>&1
cmp -s "$documents/Score.txt" <(printf 'FromHardCode made a score of 0\r\n') ||
    fail "the uninstall removed or changed Documents\\Score.txt"
diff -u "$work/before" <(snapshot | grep -vxF "./users/$(basename "$(dirname "$documents")")/Documents/Score.txt") ||
    fail "files or folders the installer made are left, or others went missing"
stop_wine # writes the registry to its files
! grep -il melquiz "$WINEPREFIX"/*.reg || fail "the registry still names Melquiz"
echo "uninstalled: nothing it made is left; Documents\\Score.txt is kept"
