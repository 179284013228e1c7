#!/usr/bin/env bash
# The box font test under strace: besides passing, it reaches no font or desktop configuration but
# its own. Every file outside the project's own trees that it opens, reads the state of or looks
# for with success, and whose name speaks of fonts or desktop settings, lies in the tests' font
# root or in the Liberation folder; and the configuration read is the root's.
# Usage: tst_boxfont_world.sh ROOT LIBERATION-DIR SOURCE-DIR BUILD-DIR WITH-X TEST-PROGRAM
set -euo pipefail
root=$1 liberation=$2 source=$3 build=$4 with_x=$5 program=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v strace >/dev/null || fail "strace is missing (scripts/test installs it)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# LeakSanitizer cannot work under strace's ptrace; the other checks still run.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
# One file per process (-ff), so that no call is split by another's.
"$with_x" strace -ff -qq -s 4096 -e trace=%file -o "$work/trace" "$program" >"$work/out" 2>&1 ||
    { cat "$work/out" >&2; fail "the box font test failed under strace"; }

# Paths of the calls that succeeded (a path is found unless the call returned -1).
grep -hv ' = -1 ' "$work"/trace.* | grep -o '"/[^"]*"' | tr -d '"' | sort -u >"$work/reached"
grep -qxF "$root/fonts.conf" "$work/reached" || fail "$root/fonts.conf was not read"
grep -q "^$liberation/Liberation.*\.ttf$" "$work/reached" || fail "no Liberation font was opened"
foreign=$(grep -iE 'font|kdeglobals|/xdg/|trolltech|qt[56]ct' "$work/reached" |
    grep -vE '\.so(\.[0-9.]+)?$' | grep -vE "^($root|$liberation|$source|$build)(/|$)" || true)
[[ -z $foreign ]] || fail "the test reached the machine's own font or desktop configuration:
$foreign"
echo "only its own font configuration and the Liberation fonts reached"
