#!/usr/bin/env bash
# Counts the instructions of programs' start-ups under callgrind, each program run ROUNDS times
# in turn, and prints for each, on one line: the fewest and the most of its runs' totals, the
# median of the instructions its runs spent in D-Bus's library and Qt's D-Bus module, and how
# many times the fewest and the most run painted the whole window (by its two buttons' paints).
# Usage: bench/startup_instructions.sh ROUNDS PROGRAM... [-- ARG...]
set -euo pipefail
rounds=$1
shift
programs=()
while [[ $# -gt 0 && $1 != -- ]]; do
    programs+=("$1")
    shift
done
[[ ${1:-} == -- ]] && shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in $(seq "$rounds"); do
    for i in "${!programs[@]}"; do
        valgrind --tool=callgrind --callgrind-out-file="$work/$i-$round.out" "${programs[$i]}" "$@" \
            >/dev/null 2>"$work/$i.log" || { cat "$work/$i.log" >&2; exit 1; }
    done
done
whole_paints() { # CALLGRIND-FILE: calls of QPushButton::paintEvent, over 2
    awk '/^c?fn=\(/ { id = $0; sub(/^c?fn=/, "", id); sub(/\).*/, ")", id)
                      if (index($0, ") ") > 0) names[id] = substr($0, index($0, ") ") + 2)
                      if ($0 ~ /^cfn=/) callee = names[id] }
         /^calls=/ && callee ~ /^QPushButton::paintEvent\(/ { split($1, count, "="); n += count[2] }
         END { print n / 2 }' "$1"
}
for i in "${!programs[@]}"; do
    runs=$(for out in "$work/$i"-*.out; do
        echo "$(awk '/^totals:/ { print $2 }' "$out") $out"
    done | sort -n)
    fewest=$(head -n1 <<<"$runs") most=$(tail -n1 <<<"$runs")
    # The functions' own instructions, summed over the two libraries' objects; the median of the
    # runs, as callgrind now and then credits one of fontconfig's functions to libdbus.
    in_dbus=$(for out in "$work/$i"-*.out; do
        callgrind_annotate --threshold=100 "$out" 2>/dev/null |
            awk '/\[.*\/lib(dbus-1|Qt6DBus)\.so[^]]*\]$/ { gsub(/,/, "", $1); sum += $1 }
                 END { print sum + 0 }'
    done | sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }')
    echo "${fewest%% *} ${most%% *} $in_dbus $(whole_paints "${fewest#* }") $(whole_paints "${most#* }")"
done
