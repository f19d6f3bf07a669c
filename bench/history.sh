#!/usr/bin/env bash
# The window with a long history: starts it over a home holding N history entries (default
# 100000; a result file and a HistoryList.txt line each) and times how long it takes to
# answer its first event after start-up, to open the history box's list, and to close (saving
# the list), with the probe bench/historyprobe.cpp. Prints each run and the medians over BENCH_RUNS runs (default 3).
#
#   bench/history.sh [N]
#
# VEXLORIN_BENCH_GUI_BUILD names the build tree (default build-bench-gui, a Release build);
# an existing tree configured with -DVEXLORIN_BENCH=ON is reused as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build >/dev/null

n=${1:-100000}
runs=${BENCH_RUNS:-3}
build=${VEXLORIN_BENCH_GUI_BUILD:-build-bench-gui}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLORIN_TESTS=OFF \
        -DVEXLORIN_BENCH=ON >/dev/null
fi
cmake --build "$build" --target bench_historyprobe >/dev/null
probe=$(realpath "$build/bench_historyprobe")

source bench/headless.sh
export XDG_DATA_HOME=$work/data

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/runs.txt"
for ((r = 1; r <= runs; r++)); do
    rm -rf "$work/home"
    mkdir -p "$work/home"
    line=$("$probe" "$n" "$work/home")
    echo "$line"
    echo "$line" >>"$work/runs.txt"
done
start=$(sed -n 's/.* start \([0-9.]*\) s .*/\1/p' "$work/runs.txt" | median)
list=$(sed -n 's/.* list \([0-9.]*\) s .*/\1/p' "$work/runs.txt" | median)
quit=$(sed -n 's/.* quit \([0-9.]*\) s .*/\1/p' "$work/runs.txt" | median)
echo "history of $n entries: start ${start} s, open list ${list} s, quit ${quit} s (median of $runs)"
