#!/usr/bin/env bash
# The portable zip: exactly the program, its README and its licence, in Windows text, every
# entry stamped with SOURCE_DATE_EPOCH and carrying no owner or extra time fields, so the same
# input always gives the same archive; the program unpacked is the one packaged, stripped.
# Usage: windows_zip_test.sh MELQUIZ.EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:-}
[[ -f $exe ]] || {
    echo "FAIL: no Windows program at '$exe' (scripts/test builds build-win/Melquiz.exe;" \
        "CMake's MELQUIZ_WINDOWS_EXE names another)" >&2
    exit 1
}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(bash -c 'source "$1"; melquiz_version' _ "$here/../scripts/deps.sh")
# A time that is not now, and odd: zip keeps even seconds, rounding up, so this shows that too.
export SOURCE_DATE_EPOCH=1700000001
"$here/../scripts/package-windows" --exe "$exe" --out "$work/out" >/dev/null
zip=$work/out/Melquiz-$version-windows-x86_64.zip
[[ -f $zip ]] || fail "no $(basename "$zip"): $(ls "$work/out")"

unzip -tq "$zip" >/dev/null || fail "the archive does not test clean"
# Name, size as packed and time stamp of each entry, in the archive's order.
listing=$(TZ=UTC zipinfo -T "$zip" | awk '/^-/ { print $8, $7 }')
expected=$(printf '%s 20231114.221322\n' LICENSE.txt Melquiz.exe README.txt)
[[ $listing == "$expected" ]] || fail "the archive holds:
$listing
expected:
$expected"
TZ=UTC zipinfo -v "$zip" | grep 'length of extra field' | grep -qv ': *0 bytes' &&
    fail "entries carry extra fields (owner or exact times)"

mkdir "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
# The program ships stripped: no debug data, no symbols, and otherwise the program that was
# packaged, section by section; what was stripped is beside the packages.
shipped=$work/unpacked/Melquiz.exe
sections() { x86_64-w64-mingw32-objdump -h "$1" | awk '$1 ~ /^[0-9]+$/ { print $2 }'; }
mapfile -t shipped_sections < <(sections "$shipped")
debug_sections=$(printf '%s\n' "${shipped_sections[@]}" | grep '^\.debug' || true)
[[ -z $debug_sections ]] ||
    fail "the packaged Melquiz.exe carries debug sections: ${debug_sections//$'\n'/ }"
[[ $(x86_64-w64-mingw32-objdump -p "$shipped") == *$'\tsymbols stripped'* ]] ||
    fail "the packaged Melquiz.exe carries its symbols"
only=()
for section in "${shipped_sections[@]}"; do only+=(-j "$section"); done
contents() { x86_64-w64-mingw32-objdump -s "${only[@]}" "$1" | tail -n +3; }
cmp -s <(contents "$exe") <(contents "$shipped") ||
    fail "the unpacked Melquiz.exe is not the program packaged"
[[ $(sections "$work/out/Melquiz.exe.debug") == *.debug_info* ]] ||
    fail "no debug data in Melquiz.exe.debug beside the packages"
echo "the packaged Melquiz.exe is stripped: $(stat -c %s "$shipped") bytes, built $(stat -c %s "$exe")"
cmp -s <(printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$here/../packaging/windows/README.txt") "$work/unpacked/README.txt" ||
    fail "README.txt is not the players' README in Windows text (a byte-order mark, CR LF)"
cmp -s <(printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$here/../LICENSE") "$work/unpacked/LICENSE.txt" ||
    fail "LICENSE.txt is not the licence in Windows text"

# Made again a second later, from a copy of the exe with a newer time: the same bytes, installer included.
sleep 1
cp "$exe" "$work/Melquiz.exe"
"$here/../scripts/package-windows" --exe "$work/Melquiz.exe" --out "$work/again" >/dev/null
for file in "$work"/out/*; do
    cmp -s "$file" "$work/again/$(basename "$file")" || fail "$(basename "$file") differs when made again"
done
echo "the zip holds Melquiz.exe, README.txt and LICENSE.txt, stamped $SOURCE_DATE_EPOCH; made again, both packages are the same bytes"
