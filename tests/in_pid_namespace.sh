#!/usr/bin/env bash
# Runs COMMAND as the first process of a process namespace of its own, with a /proc that shows
# that namespace alone: it sees no one else's processes, and whatever it leaves running ends with
# it. As root, or as a plain user through a user namespace. Usage: in_pid_namespace.sh COMMAND...
#
# The mount namespace that the new /proc needs keeps the mounts as they are: unshare would make /
# private, which fails in a chroot, where / is no mount point. The /proc it mounts over is made a
# slave first, so that mount never reaches the system's. (A user namespace makes every mount a
# slave by itself; a plain user in a chroot may make no namespace at all, and this then fails.)
set -euo pipefail
if [[ -z ${MELQUIZ_OWN_PROC:-} ]]; then
    as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(--user --map-root-user)
    exec unshare "${as_root[@]}" --pid --fork --mount --propagation unchanged \
        env MELQUIZ_OWN_PROC=1 "$0" "$@"
fi
unset MELQUIZ_OWN_PROC
mount --make-rslave "$(findmnt -n -o TARGET --target /proc)"
mount -t proc proc /proc
status=0
"$@" || status=$?
# What the command left ending (a bus told to stop, which removes its socket first) is given a
# moment before the namespace's end kills it outright.
for _ in $(seq 100); do
    processes=(/proc/[0-9]*)
    ((${#processes[@]} <= 1)) && break
    sleep 0.05
done
exit "$status"
