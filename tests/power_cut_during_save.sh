#!/usr/bin/env bash
# What a kill and a power cut at each system call of a save leave on disk, on loop-mounted ext4
# (ordered and journalled data), xfs and btrfs images. strace kills the player's program on
# entry to the Nth call of each kind the save makes; the live folder then shows what the kill
# left, and a copy of the image taken at that moment, mounted as a reboot would mount it (journal
# replayed), shows what a power cut left. The copy is a reflink on an xfs image that holds the
# disk image: made in one step, so it is the disk at one moment, as a plain copy racing the
# kernel's own writes would not be. Replaced or in place (a hard-linked
# Score.txt, its new line shorter or longer than the old one), Score.txt and each of its names
# must hold a whole first line, the old one or the new one, and the next save must leave no other
# file. Exits 77 (skipped) without root, loop devices or strace.
# Usage: power_cut_during_save.sh SAVEFILE_CHILD
set -uo pipefail
child=$(realpath "$1")

[[ $(id -u) -eq 0 ]] || { echo "SKIP: loop mounts need root"; exit 77; }
strace -qq -o /dev/null true 2>/dev/null || { echo "SKIP: strace cannot trace programs here"; exit 77; }
for tool in mkfs.ext4 mkfs.xfs mkfs.btrfs losetup; do
    PATH=$PATH:/usr/sbin:/sbin command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (scripts/test installs it)" >&2; exit 1; }
done
export PATH=$PATH:/usr/sbin:/sbin

work=$(mktemp -d "${TMPDIR:-/tmp}/power-cut.XXXXXX")
host=$work/host live=$work/live snap=$work/snap
image=$host/disk.img copy=$host/copy.img
mkdir "$host" "$live" "$snap"
devices=() host_device=
finish() {
    cd /
    local point
    for point in "$snap" "$live" "$host"; do
        # A loop device lets go of its file a moment after it is detached; past half a minute,
        # the mount goes lazily, to be gone once nothing holds it.
        for _ in $(seq 300); do
            mountpoint -q "$point" || break
            umount "$point" 2>/dev/null || sleep 0.1
        done
        mountpoint -q "$point" && umount -l "$point"
        [[ $point == "$live" ]] && for device in "${devices[@]}"; do
            [[ $device != "$host_device" ]] && losetup -d "$device" 2>/dev/null
        done
    done
    [[ -n $host_device ]] && losetup -d "$host_device"
    rm -rf "$work"
}
trap finish EXIT
# A loop device of its own for FILE, in $device.
attach() {
    device=$(losetup -f --show "$1" 2>&1) || { echo "SKIP: no loop device: $device"; exit 77; }
    devices+=("$device")
}
detach() {
    losetup -d "$1"
    local kept=() device
    for device in "${devices[@]}"; do [[ $device != "$1" ]] && kept+=("$device"); done
    devices=("${kept[@]}")
}

truncate -s 1G "$work/host.img"
mkfs.xfs -q -m reflink=1 "$work/host.img" || { echo "FAIL: cannot make the host image" >&2; exit 1; }
attach "$work/host.img"
host_device=$device
mount "$device" "$host" || { echo "FAIL: cannot mount the host image" >&2; exit 1; }

printf 'Ann made a score of 0\r\n' >"$work/new"
printf 'Old made a score of 80\r\n' >"$work/longer-old"
printf 'Al made a score of 0\r\n' >"$work/shorter-old"

# Whether FILE holds a line of LINES, perhaps followed by the end of another that is longer, or
# by as many zero bytes: ext4, cutting a file short, zeroes the cut-off bytes of its last block
# on the disk, where a power cut can find them before the file's new size.
whole_first_line() {
    local file=$1 line other rest
    shift
    for line in "$@"; do
        for other in "$@"; do
            rest=$(($(stat -c %s "$other") - $(stat -c %s "$line")))
            ((rest > 0)) || rest=0
            cmp -s "$file" <(cat "$line"; tail -c "+$(($(stat -c %s "$line") + 1))" "$other") &&
                return 0
            cmp -s "$file" <(cat "$line"; head -c "$rest" /dev/zero) && return 0
        done
    done
    return 1
}
# Whether DIR shows an allowed state: Score.txt (and Kept.txt, one file with it) of the allowed
# bytes; a replaced one whole, an old or new line alone.
allowed() {
    local dir=$1
    [[ -s $dir/Score.txt ]] || return 1
    if [[ $linked == yes ]]; then
        cmp -s "$dir/Score.txt" "$dir/Kept.txt" && whole_first_line "$dir/Score.txt" "$old" "$work/new"
    else
        cmp -s "$dir/Score.txt" "$old" || cmp -s "$dir/Score.txt" "$work/new"
    fi
}
# Says why the point at $where fails, and what DIR holds.
reject() {
    echo "FAIL: $where: $1" >&2
    echo "  $2: $(ls -A "$2" | tr '\n' ' ')" >&2
    od -c "$2/Score.txt" 2>&1 | sed 's/^/    /' >&2
}

# One kill: 0 when the save ran past the Nth call of that kind, 1 when it was killed there and
# all is as it must be, 2 (having said what) when not.
kill_at() {
    local call=$1 n=$2 status line
    attach "$image"
    mount -o "$options" "$device" "$live" || { echo "FAIL: cannot mount $fs" >&2; return 2; }
    rm -rf "$live/d" && mkdir "$live/d" && cp "$old" "$live/d/Score.txt"
    [[ $linked == yes ]] && ln "$live/d/Score.txt" "$live/d/Kept.txt"
    sync
    cd "$live/d"
    coproc PLAYER { QT_QPA_PLATFORM=offscreen exec "$child" --pause 0 2>/dev/null; }
    local player=$PLAYER_PID
    local to=${PLAYER[1]} from=${PLAYER[0]} # gone from PLAYER once it has ended
    read -r -t 30 line <&"$from" || { echo "FAIL: $where: the player did not start" >&2; return 2; }
    strace -f -o /dev/null -e "inject=$call:signal=KILL:when=$n" -p "$player" 2>"$work/strace.err" &
    local tracer=$!
    for _ in $(seq 1000); do grep -q attached "$work/strace.err" && break; sleep 0.01; done
    echo go >&"$to"
    { wait "$player"; } 2>/dev/null # a killed player is no news here
    status=$?
    wait "$tracer"
    cp --reflink=always "$image" "$copy" # the disk as a power cut at this call would leave it
    cd /
    local verdict=2
    if [[ $status -eq 0 ]]; then
        verdict=0
    elif [[ $status -ne 137 ]]; then
        reject "the player ended with status $status" "$live/d"
    elif ! allowed "$live/d"; then
        reject "killed there, it left:" "$live/d"
    else # the next save leaves no file but Score.txt
        (cd "$live/d" && QT_QPA_PLATFORM=offscreen "$child" >/dev/null 2>&1)
        local expected=Score.txt
        [[ $linked == yes ]] && expected=$'Kept.txt\nScore.txt'
        if cmp -s "$live/d/Score.txt" "$work/new" && [[ $(ls -A "$live/d") == "$expected" ]]; then
            verdict=1
        else
            reject "the next save left:" "$live/d"
        fi
    fi
    umount "$live"
    detach "$device"
    [[ $verdict -eq 1 ]] || return "$verdict"
    attach "$copy"
    if ! mount -o "${options/rw/ro}" "$device" "$snap"; then
        echo "FAIL: $where: the disk as a power cut left it does not mount" >&2
        verdict=2
    elif ! allowed "$snap/d"; then
        reject "a power cut there left:" "$snap/d"
        verdict=2
    fi
    mountpoint -q "$snap" && umount "$snap"
    detach "$device"
    return "$verdict"
}

calls=(newfstatat faccessat2 openat flock getdents64 close lgetxattr fgetxattr fchmod write
    preadv pwrite64 fsync ftruncate linkat rename unlink)
failed=0
for fs in ext4 ext4-journal xfs btrfs; do
    rm -f "$image"
    truncate -s 320M "$image"
    options=rw
    case $fs in
    ext4) mkfs.ext4 -q -F "$image" ;;
    ext4-journal) mkfs.ext4 -q -F "$image"; options=rw,data=journal ;;
    xfs) mkfs.xfs -q -f "$image"; options=rw,nouuid ;; # its copy's UUID may linger a moment
    btrfs) mkfs.btrfs -q -f "$image" >/dev/null ;;
    esac
    for route in replaced in-place-shorter in-place-longer; do
        linked=yes old=$work/longer-old
        case $route in
        replaced) linked=no ;;
        in-place-longer) old=$work/shorter-old ;;
        esac
        kills=0 held=yes
        for call in "${calls[@]}"; do
            for n in $(seq 1 30); do
                where="$fs, $route, $call #$n"
                kill_at "$call" "$n"
                case $? in
                0) break ;;
                1) kills=$((kills + 1)) ;;
                *) held=no; break ;;
                esac
            done
        done
        [[ $kills -ge 10 ]] || { echo "FAIL: $fs, $route: only $kills kills" >&2; held=no; }
        if [[ $held == yes ]]; then
            echo "$fs, $route: killed at $kills calls, each left a whole line, on disk too"
        else
            failed=1
        fi
    done
done
exit "$failed"
