#!/usr/bin/env bash
# scripts/release run twice from the same commit: each run writes the Debian package, the
# installer, the zips and SHA256SUMS that match them, and the two runs give the same bytes.
# Usage: release_test.sh [WINDOWS-EXE]   (with it, the release packages that exe instead of
# cross-building one)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
exe_args=()
if [[ -n ${1:-} ]]; then
    [[ -f $1 ]] || fail "no Windows program at '$1'"
    exe_args=(--windows-exe "$1")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(bash -c 'source "$1"; melquiz_version' _ "$root/scripts/deps.sh")
arch=$(dpkg --print-architecture)
expected="Melquiz-$version-setup.exe Melquiz-$version-web.zip Melquiz-$version-windows-x86_64.zip SHA256SUMS melquiz_${version}_$arch.deb"
for run in 1 2; do
    start=$SECONDS
    "$root/scripts/release" --out "$work/$run" "${exe_args[@]}" >"$work/log$run" 2>&1 ||
        { cat "$work/log$run" >&2; fail "scripts/release failed (run $run)"; }
    echo "run $run: $((SECONDS - start)) s"
    [[ $(cd "$work/$run" && LC_ALL=C ls | tr '\n' ' ') == "$expected " ]] ||
        fail "run $run wrote: $(ls "$work/$run" | tr '\n' ' ')"
    (cd "$work/$run" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match (run $run)"
done
for file in "$work"/1/*; do
    cmp "$file" "$work/2/$(basename "$file")" || fail "$(basename "$file") differs between the runs"
done
cat "$work/1/SHA256SUMS"
echo "two releases from $(git -C "$root" rev-parse --short HEAD) are byte for byte the same"
