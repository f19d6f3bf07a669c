#!/usr/bin/env bash
# The window's line of the benchmark: `vexlorin Q DIR WORDS MASKS` headless against
# vexlorin-cli on the same tree and pattern, and a check that the window stays responsive
# while a million hit lines arrive.
#
#   bench/window.sh [DIR [RARE FREQUENT]]
#
# DIR defaults to the tree of bench/bench.sh. For each pattern it prints the median of the
# search time each program writes in its time line (the window's from its result file) and of
# the whole process, over BENCH_RUNS runs (default 5). The window searches at display level 1,
# the level "Q" uses; the console front end is timed at level 1 (progress to /dev/null) and
# at its default level 0. Then it runs a probe (bench/windowprobe.cpp) that runs a search with a million hit lines
# in the window and reports how late the event loop, a click and the list's repaints were.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build >/dev/null

source bench/tree.sh "${1:-}"
rare=${2:-GIT_ROOT_DIR}
frequent=${3:-return}
runs=${BENCH_RUNS:-5}
masks='*.*'


build=${VEXLORIN_BENCH_GUI_BUILD:-build-bench-gui}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLORIN_TESTS=OFF -DVEXLORIN_BENCH=ON \
    >/dev/null
cmake --build "$build" --target vexlorin vexlorin-cli >/dev/null
vx=$(realpath "$build/vexlorin")
cli=$(realpath "$build/vexlorin-cli")

source bench/headless.sh
# The window's program directory: sub-directories, case and encoding as the console front
# end's -r (the window reads "auto" unless told, the console bytes).
home=$work/home
mkdir -p "$home/history"
printf '[Option1]\r\nSubDir=1\r\nCaseSenstive=1\r\n[Setup]\r\nSaveHistory=1\r\nBeepAfterEnd=0\r\nEncoding=bytes\r\n' \
    >"$home/Vexseek.ini"

find "$dir" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true

# The time line, the last, in any language: "This search took 2.5 seconds." or
# "本次搜尋花費 2.5 秒。" -> 2.5 (a decimal comma of the locale read as a point).
seconds_of() {
    tr -d '\r' | tail -n 1 | grep -oE '[0-9]+([.,][0-9]+)?([eE][-+]?[0-9]+)?' | head -n 1 |
        tr ',' '.'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now() { date +%s.%N; }

# Runs one console search; prints "search-seconds process-seconds".
run_cli() { # pattern level
    local t0 t1
    t0=$(now)
    "$cli" -r --level "$2" -- "$1" "$dir" "$masks" >"$work/cli.txt" 2>/dev/null || true
    t1=$(now)
    echo "$(seconds_of <"$work/cli.txt") $(echo "$t1 - $t0" | bc -l)"
}

# Runs one window search; prints "search-seconds process-seconds".
run_window() { # pattern
    local t0 t1 file
    rm -f "$home"/history/*.vx
    t0=$(now)
    VEXLORIN_HOME=$home "$vx" Q "$dir" "$1" "$masks" >/dev/null 2>&1
    t1=$(now)
    file=$(ls "$home"/history/*.vx)
    echo "$(seconds_of <"$file") $(echo "$t1 - $t0" | bc -l)"
}

files=$(find "$dir" -type f -not -path '*/.*' | wc -l)
echo "Tree: $dir ($(du -sh "$dir" | cut -f1), $files files); $(nproc) cores; median of $runs warm runs"
echo "search = the time line each writes; process = the whole run, start-up and exit included"
printf '%-16s %-22s %-22s %-22s %s\n' "pattern" "window search/process" \
    "cli L1 search/process" "cli L0 search/process" "win/cliL1 search, process"
for pattern in "$rare" "$frequent"; do
    run_window "$pattern" >/dev/null # warm-up
    : >"$work/w"; : >"$work/c1"; : >"$work/c0"
    for _ in $(seq "$runs"); do
        run_window "$pattern" >>"$work/w"
        run_cli "$pattern" 1 >>"$work/c1"
        run_cli "$pattern" 0 >>"$work/c0"
    done
    lines=$(wc -l <"$work/cli.txt")
    ws=$(cut -d' ' -f1 "$work/w" | median); wp=$(cut -d' ' -f2 "$work/w" | median)
    c1s=$(cut -d' ' -f1 "$work/c1" | median); c1p=$(cut -d' ' -f2 "$work/c1" | median)
    c0s=$(cut -d' ' -f1 "$work/c0" | median); c0p=$(cut -d' ' -f2 "$work/c0" | median)
    ratio=$(echo "$ws / $c1s" | bc -l)
    pratio=$(echo "$wp / $c1p" | bc -l)
    printf '%-16s %9.3fs / %7.3fs %9.3fs / %7.3fs %9.3fs / %7.3fs %5.2f, %5.2f   (%d result lines)\n' \
        "$pattern" "$ws" "$wp" "$c1s" "$c1p" "$c0s" "$c0p" "$ratio" "$pratio" "$lines"
done

# --- responsiveness while a million hit lines arrive ---------------------------------------
cmake --build "$build" --target bench_windowprobe >/dev/null

# 1000 files of 1000 hit lines each: a million hit lines (and 3000 block lines).
big=$work/million
mkdir -p "$big"
python3 - "$big" <<'PY'
import os, sys
line = "some text with the word needle in it, line %d\n"
for f in range(1000):
    with open(os.path.join(sys.argv[1], "f%04d.txt" % f), "w") as out:
        out.write("".join(line % i for i in range(1000)))
PY
phome=$work/probe-home
mkdir -p "$phome"
printf '[Setup]\r\nSaveHistory=0\r\nBeepAfterEnd=0\r\n' >"$phome/Vexseek.ini"
echo "Responsiveness, $big:"
VEXLORIN_HOME=$phome "$build/bench_windowprobe" "$big" needle '*.txt'
