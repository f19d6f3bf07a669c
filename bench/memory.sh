#!/usr/bin/env bash
# The window's memory at scale: one search with many hit lines in the real window (headless),
# its peak resident memory against the bytes of the page's lines, and what stays taken after
# the page is closed.
#
#   bench/memory.sh [DIR [WORDS]]
#
# DIR defaults to a copy of /usr/include; WORDS to "e", which hits most lines of it.
# Goals: peak at most 1.3 x the page's bytes + 100 MB; after closing the page, resident memory
# within 100 MB of what it was before the search.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build >/dev/null

dir=${1:-}
if [ -z "$dir" ]; then
    dir=/tmp/vexlorin-bench-include
    [ -d "$dir" ] || cp -a /usr/include "$dir"
fi
words=${2:-e}

build=${VEXLORIN_BENCH_MEMORY_BUILD:-build-bench-memory}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLORIN_TESTS=OFF -DVEXLORIN_BENCH=ON >/dev/null
cmake --build "$build" --target bench_memory >/dev/null

source bench/headless.sh
mkdir -p "$work/home/history"
printf '[Setup]\r\nSaveHistory=1\r\nBeepAfterEnd=0\r\nSearchHistory=0\r\n' >"$work/home/Vexseek.ini"
echo "Tree: $dir ($(du -sh "$dir" | cut -f1)); words: $words"
VEXLORIN_HOME=$work/home XDG_DATA_HOME=$work/xdg \
    "$build/bench_memory" "$dir" "$words" '*.*'
