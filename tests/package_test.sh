#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it, checks what it holds, that its
# metadata validates and that lintian finds nothing to say, then starts the packaged binary on a
# virtual X screen and checks its window's icon against the one the package installs.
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
            usr/share/icons/hicolor/32x32/apps/org.example.Melquiz.png \
            usr/share/metainfo/org.example.Melquiz.metainfo.xml \
            usr/share/man/man1/Melquiz.1.gz \
            usr/share/doc/melquiz/changelog.gz \
            usr/share/doc/melquiz/copyright; do
    [[ -f $work/root/$file ]] || fail "the package lacks /$file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-liberation libqt6widgets6 libc6; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
version=$(dpkg-deb -f "$deb" Version)
[[ $(zcat "$work/root/usr/share/doc/melquiz/changelog.gz" | head -n1) == "melquiz ($version) "* ]] ||
    fail "the changelog's latest entry is not for $version"

desktop-file-validate "$work/root/usr/share/applications/org.example.Melquiz.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net --strict "$work/root/usr/share/metainfo/org.example.Melquiz.metainfo.xml" ||
    fail "the AppStream metadata does not validate"

# Errors and warnings are faults, and so are the notes: every tag lintian can give, at every
# level (missing hardening, unstripped sections and the like are only "I:").
command -v lintian >/dev/null || fail "lintian is missing (scripts/test installs it)"
status=0
tags=$(TMPDIR=$work lintian --pedantic -I -E --tag-display-limit 0 "$deb" 2>"$work/lintian.err") || status=$?
((status <= 1)) || fail "lintian could not run: $(cat "$work/lintian.err")" # 1: it found faults
[[ -z $tags ]] || fail "lintian: $tags"
echo "lintian --pedantic -I -E: nothing to report"

"$here/smoke_xvfb.sh" "$work/root/usr/bin/Melquiz"
echo "the packaged program starts, shows its window and closes cleanly"
"$here/window_icon.sh" "$work/root/usr/bin/Melquiz" --installed "$work/root/usr/share"
