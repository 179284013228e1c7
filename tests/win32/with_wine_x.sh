#!/usr/bin/env bash
# Runs a command that shows Windows windows: on a private virtual X screen with a window manager
# (scripts/with-x), in a private copy of the Wine prefix that WINEPREFIX names (of its untouched
# template, which wine_prefix.sh makes beside it), with a wineserver
# of its own. (A wineserver's windows belong to the X display it met first, so tests on different
# screens cannot share one.) Usage: with_wine_x.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_prefix.sh"
[[ -n ${MELQUIZ_IN_WINE_X:-} ]] ||
    exec env MELQUIZ_IN_WINE_X=1 "$here/../../scripts/with-x" "$0" "$@"

template=${WINEPREFIX:?the Wine prefix to copy}.template
[[ -d $template ]] || template=$WINEPREFIX # a prefix no test shares needs no template
work=$(mktemp -d)
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$work/prefix wineserver -w 2>/dev/null || true
    forget_wine_tmpdir "$work/prefix"
    rm -rf "$work"
}
trap cleanup EXIT
cp -a "$template" "$work/prefix"
rm -f "$work/prefix/wineserver" # the copy's server makes its own folder
export WINEPREFIX=$work/prefix
# Output nowhere, or every Wine start waits on the pipe (see wine_prefix.sh).
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1
status=0
"$@" || status=$?
exit "$status"
