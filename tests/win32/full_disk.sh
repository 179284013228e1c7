#!/usr/bin/env bash
# Runs the save test's "a full disk" cases (a new file beside Score.txt, and Score.txt with a
# second link, written in place) in a tiny tmpfs filled to its last byte, holding an earlier
# Score.txt, then checks from outside that the file kept its bytes and nothing was
# left behind. Usage: full_disk.sh WINE TEST.exe   (exits 77, skipped, where it cannot mount)
set -euo pipefail
wine=$1 test=$2
[[ $(id -u) -eq 0 ]] || { echo "mounting a small tmpfs needs root: skipped"; exit 77; }
disk=$(mktemp -d)
cleanup() {
    umount "$disk" 2>/dev/null || true
    rmdir "$disk"
}
trap cleanup EXIT
mount -t tmpfs -o size=64k tmpfs "$disk" || { echo "cannot mount a tmpfs here: skipped"; exit 77; }
old=$'Old made a score of 80\r\n'
printf '%s' "$old" >"$disk/Score.txt"
dd if=/dev/zero of="$disk/filler" bs=512 2>/dev/null || true # until the disk is full
MELQUIZ_FULL_DISK=$("$wine" winepath -w "$disk" 2>/dev/null) "$wine" "$test" --test-case='a full disk*'
printf "%s" "$old" | cmp -s - "$disk/Score.txt" || { echo "Score.txt changed" >&2; exit 1; }
left=$(ls -A "$disk" | tr '\n' ' ')
[[ $left == "Score.txt filler " ]] || { echo "left behind: $left" >&2; exit 1; }
echo "full disk, new file and in place: I/O error 112, Score.txt kept, nothing left behind"
