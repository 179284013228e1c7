#!/usr/bin/env bash
# Counts the instructions of programs' start-ups under callgrind, each program run ROUNDS times
# in turn. A run in which the window is activated before the program ends paints it whole a
# second time, so the runs are taken apart by how many whole paints they made (by the window's
# two buttons' paints). For each program, one line: the median of the runs with the fewest whole
# paints, the most of any run, the median instructions spent in D-Bus's library and Qt's D-Bus
# module, the fewest whole paints, and how many runs made that few.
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
in_dbus() { # CALLGRIND-FILE: the instructions of D-Bus's library and Qt's D-Bus module, in their
    # own functions: each object's self cost, the cost lines after a call being the callee's
    awk '/^c?ob=\(/ { id = $0; sub(/^c?ob=/, "", id); sub(/\).*/, ")", id)
                      if (index($0, ") ") > 0) names[id] = substr($0, index($0, ") ") + 2)
                      if ($0 ~ /^ob=/) ob = names[id]
                      next }
         /^calls=/ { inclusive = 1; next }
         /^[0-9+*-]/ { if (inclusive) inclusive = 0; else if (ob ~ /\/lib(dbus-1|Qt6DBus)\.so/) n += $2 }
         END { print n + 0 }' "$1"
}
median() { sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }
for i in "${!programs[@]}"; do
    for out in "$work/$i"-*.out; do # each run: total, whole paints, D-Bus's part
        echo "$(awk '/^totals:/ { print $2 }' "$out") $(whole_paints "$out") $(in_dbus "$out")"
    done >"$work/$i.runs"
    fewest_paints=$(awk '{ print $2 }' "$work/$i.runs" | sort -n | head -n1)
    echo "$(awk -v p="$fewest_paints" '$2 == p { print $1 }' "$work/$i.runs" | median)" \
        "$(awk '{ print $1 }' "$work/$i.runs" | sort -n | tail -n1)" \
        "$(awk '{ print $3 }' "$work/$i.runs" | median)" "$fewest_paints" \
        "$(awk -v p="$fewest_paints" '$2 == p' "$work/$i.runs" | wc -l)"
done
