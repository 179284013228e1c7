#!/usr/bin/env bash
# A new backend touches nothing outside its folder: the null backend copied under another name,
# in a copy of the sources with no other edit, builds with MELQUIZ_TOOLKIT set to that name and
# passes its tests. Usage: renamed_copy.sh SOURCE-DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/src"
for part in CMakeLists.txt cmake src tests docs packaging LICENSE; do
    cp -a "$source/$part" "$work/src/"
done
cp -a "$work/src/src/vcl/null" "$work/src/src/vcl/stub"

cmake -S "$work/src" -B "$work/build" -DMELQUIZ_TOOLKIT=stub -DBUILD_TESTING=ON \
    -DMELQUIZ_WERROR=ON >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }
# The copy's own files were built, and none of the original's.
commands=$work/build/compile_commands.json
grep -q "src/vcl/stub/Form.cpp" "$commands" || { echo "the copy was not built" >&2; exit 1; }
if grep -q "src/vcl/null/" "$commands"; then
    echo "the original backend was built too" >&2
    exit 1
fi
(cd "$work/build" && ctest --output-on-failure -E '^renamed_copy$')
echo "the null backend renamed to stub: built and passed"
