#!/usr/bin/env bash
# The contract between the neutral layer and its backends, as the objects have it, against
# docs/porting.md's tables: every function that the neutral code, the window or the program
# calls and the backend defines is listed under "What a backend defines", and every function
# listed there is still so called. Usage: contract.sh NM PORTING.md NEUTRAL-DIR OBJECT...
# (NEUTRAL-DIR: src/vcl/, whose own objects are the neutral ones; the others are the backend's,
# or the window's and the program's when not under src/vcl/ at all).
set -euo pipefail
nm=$1 porting=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A function's name from its signature: without return type, parameters and qualifiers after.
names() {
    sed -E 's/\[abi:[^]]*\]//g' | sed -E 's/operator\(\)\(.*/operator()/; t; s/\(.*//' |
        awk '{ print $NF }' | sed -E 's/^[*&]+//' | sort -u
}

# Objects in a folder below src/vcl/ are the backend's; those of src/vcl/ itself are neutral, and
# they, the window's and the program's ask.
asking=() backend=()
for object in "$@"; do
    case $object in
    */src/vcl/*/*) backend+=("$object") ;;
    *) asking+=("$object") ;;
    esac
done
[[ ${#asking[@]} -gt 0 && ${#backend[@]} -gt 0 ]] || { echo "no objects to compare" >&2; exit 1; }

"$nm" -C -u "${asking[@]}" | sed -nE 's/^ +U (.*)/\1/p' | grep -v ' for ' | names >"$work/asked"
"$nm" -C -g --defined-only "${backend[@]}" | sed -nE 's/^[0-9a-f]+ T (.*)/\1/p' | names >"$work/defined"
comm -12 "$work/asked" "$work/defined" >"$work/contract"
[[ -z ${MELQUIZ_CONTRACT_LIST:-} ]] || cp "$work/contract" "$MELQUIZ_CONTRACT_LIST"

# The first cell of each table row in the section on what a backend defines.
sed -n '/^## What a backend defines/,/^## /p' "$porting" | grep '^| `' |
    awk -F'|' '{ print $2 }' | grep -o '`[^`]*(`\?[^`]*`' | tr -d '`' | names >"$work/listed"

comm -23 "$work/contract" "$work/listed" | sed 's/^/asked of every backend, not in porting.md: /' \
    >"$work/wrong"
comm -13 "$work/contract" "$work/listed" | sed 's/^/in porting.md, no longer asked: /' >>"$work/wrong"
echo "$(wc -l <"$work/contract") functions asked of the backend; $(wc -l <"$work/listed") in porting.md"
if [[ -s $work/wrong ]]; then
    cat "$work/wrong" >&2
    exit 1
fi
