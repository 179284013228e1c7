#!/usr/bin/env bash
# Runs a command in a locale that need not be installed: compiles it into DIR once and points
# the C library there. Usage: in_locale.sh DIR NAME.UTF-8 COMMAND [ARGS...]
set -euo pipefail
dir=$1 locale=$2
shift 2
if [[ ! -f $dir/$locale/LC_CTYPE ]]; then
    mkdir -p "$dir"
    work=$(mktemp -d "$dir/.new.XXXXXX")
    # localedef warns (and exits 1) about the locale sources' own style; what counts is the result.
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$work/$locale" >/dev/null 2>&1 || true
    [[ -f $work/$locale/LC_CTYPE ]] || { echo "in_locale: cannot compile $locale" >&2; exit 1; }
    rm -rf "${dir:?}/$locale"
    mv "$work/$locale" "$dir/$locale"
    rmdir "$work"
fi
export LOCPATH=$dir
export LANG=$locale
unset LC_ALL LC_CTYPE
exec "$@"
