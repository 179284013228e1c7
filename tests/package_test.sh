#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it, checks what it holds and that its
# metadata validates, then starts the packaged binary on a virtual X screen.
# Usage: package_test.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >/dev/null
deb=$(ls "$work"/out/melquiz_*_*.deb)
echo "built $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in usr/bin/Melquiz \
            usr/share/applications/org.example.Melquiz.desktop \
            usr/share/icons/hicolor/scalable/apps/org.example.Melquiz.svg \
            usr/share/metainfo/org.example.Melquiz.metainfo.xml \
            usr/share/doc/melquiz/copyright; do
    [[ -f $work/root/$file ]] || fail "the package lacks /$file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-liberation libqt6widgets6 libc6; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

desktop-file-validate "$work/root/usr/share/applications/org.example.Melquiz.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net --strict "$work/root/usr/share/metainfo/org.example.Melquiz.metainfo.xml" ||
    fail "the AppStream metadata does not validate"

"$here/smoke_xvfb.sh" "$work/root/usr/bin/Melquiz"
echo "the packaged program starts, shows its window and closes cleanly"
