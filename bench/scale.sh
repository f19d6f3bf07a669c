#!/usr/bin/env bash
# How the costs grow with the tree: the rows of the search and index benchmarks, and a name
# search, on a tree of COPIES copies of the benchmark tree side by side (default 10, about
# 150,000 files and 2.9 GB).
#
#   bench/scale.sh [COPIES [DIR]]
#
# DIR is the tree to copy (default: the tree of bench/bench.sh). The copies are made once under
# $VEXLORIN_SCALE_TREE (default /tmp/vexlorin-bench-tree-xCOPIES); the time that took and the
# disk they use are printed. Then, one row per work, the median wall time of ripgrep (fd and
# find for the name search) and of vexlorin-cli, their ratio, and the peak memory of our
# process (/usr/bin/time); then the window's indexed rare-word search, the index kept open
# between searches. BENCH_RUNS sets the timed runs (default 5). The load average is
# printed before each part: figures taken on a busy machine say little.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench >/dev/null
# The name search's peers.
if ! command -v fdfind >/dev/null && ! command -v fd >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        -o DPkg::Lock::Timeout=300 fd-find >/dev/null
fi
fd=$(command -v fdfind || command -v fd)

copies=${1:-10}
source bench/tree.sh "${2:-}"
one=$dir
dir=${VEXLORIN_SCALE_TREE:-/tmp/vexlorin-bench-tree-x$copies}
made="(made before)"
if [ ! -d "$dir/c$copies" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    start=$(date +%s.%N)
    for i in $(seq 1 "$copies"); do
        cp -a "$one" "$dir/c$i"
    done
    made="made in $(python3 -c "print('%.0f' % ($(date +%s.%N) - $start))") s"
fi
echo "Scale tree: $copies copies of $one, $made, $(du -sh "$dir" | cut -f1) on disk"

BENCH_RUNS=${BENCH_RUNS:-5}
source bench/cli.sh
source bench/hyperfine.sh
export VEXLORIN_HOME="$out/home"
mkdir -p "$VEXLORIN_HOME"

load() { echo "  (load average: $(cut -d' ' -f1-3 /proc/loadavg))"; }
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
time_of() { # name runs command: the median wall time
    hyperfine -N --warmup 1 --runs "$2" -i --export-json "$out/$1.json" "$3" >/dev/null 2>&1
    median "$out/$1.json"
}
peak_of() { # command...: the peak resident memory in MB of one run
    /usr/bin/time -o "$out/peak" -f '%M' "$@" >/dev/null 2>&1 || true
    awk '{printf "%.0f", $1 / 1024}' "$out/peak"
}
row() { # label, ripgrep's command, our command (arguments of vexlorin-cli)
    local label=$1 theirs=$2
    shift 2
    local ours
    ours=$(printf "'%s' " "$vx" "$@")
    local t_rg t_vx
    t_rg=$(time_of rg "$runs" "bash -c \"$theirs > $out/theirs.txt\"")
    t_vx=$(time_of vx "$runs" "bash -c \"$ours > $out/ours.txt\"")
    printf '%-34s %9ss %9ss %7s %8s MB\n' "$label" "$t_rg" "$t_vx" "$(ratio "$t_vx" "$t_rg")" \
        "$(peak_of "$vx" "$@")"
}

warm_cache "$dir"
describe_tree
load
printf '%-34s %10s %10s %7s %11s\n' "work" "ripgrep" "vexlorin" "vx/rg" "vx memory"
rg="rg -n -a --no-ignore"
for icase in "" "-i"; do
    for word in GIT_ROOT_DIR return; do
        row "-r $word ${icase:-(case)}" "$rg -F $icase -- '$word' '$dir'" -r $icase -- "$word" "$dir"
    done
done
for pattern in 'EXIT_[A-Z]+' 'return [a-z]+;' '\w+_t\b'; do
    row "regex $pattern" "$rg -- '$pattern' '$dir'" -r -E -- "$pattern" "$dir"
done
row "regex size_t -i" "$rg -i -- 'size_t' '$dir'" -r -E -i -- size_t "$dir"

load
# The indexed project: a tree of this size lies past the default limit.
make=(--make-project scale "$dir" '*.*' -r --index --project-limit 100000000)
t_make=$(time_of make 3 "bash -c \"rm -f '$VEXLORIN_HOME'/project/scale.*; '$vx' ${make[*]@Q} > /dev/null\"")
rm -f "$VEXLORIN_HOME"/project/scale.*
make_peak=$(peak_of "$vx" "${make[@]}")
t_rg=$(time_of rgone "$runs" "bash -c \"$rg -F -- GIT_ROOT_DIR '$dir' > $out/rg.txt\"")
for icase in "" "-i"; do
    row "indexed GIT_ROOT_DIR ${icase:-(case)}" "$rg -F $icase -- GIT_ROOT_DIR '$dir'" \
        -r $icase -p scale -- GIT_ROOT_DIR "$dir"
done
row "indexed return" "$rg -F -- return '$dir'" -r -p scale -- return "$dir"
tree_bytes=$(find "$dir" -type f -not -path '*/.*' -printf '%s\n' | awk '{s += $1} END {print s}')
index_bytes=$(stat -c %s "$VEXLORIN_HOME/project/scale.vxk")
echo "Making the indexed project: ${t_make}s = $(ratio "$t_make" "$t_rg") x one ripgrep search (${t_rg}s), peak ${make_peak} MB"
echo "Index: $((index_bytes / 1048576)) MiB = $(python3 -c "print('%.1f' % (100 * $index_bytes / $tree_bytes))") % of the tree"
# The window's indexed search: a session's later searches go through the watch of the project's
# folders and the index kept open (bench/watchprobe.cpp), timed as the window's time line is.
gui=${VEXLORIN_BENCH_GUI_BUILD:-build-bench-gui}
cmake -S . -B "$gui" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLORIN_TESTS=OFF -DVEXLORIN_BENCH=ON \
    >/dev/null
cmake --build "$gui" --target bench_watchprobe >/dev/null
probe=$("$gui/bench_watchprobe" "$VEXLORIN_HOME/project/" scale.vxi "$dir" GIT_ROOT_DIR "$runs")
echo "Window, indexed GIT_ROOT_DIR (one ripgrep search: ${t_rg}s): $probe"

load
# Names: fd and find list the same files (hidden ones left out, links not followed).
t_fd=$(time_of fd "$runs" "bash -c \"'$fd' -u -E '.*' -t f -t l -g '*.h' '$dir' > $out/fd.txt\"")
t_find=$(time_of find "$runs" "bash -c \"find '$dir' -name '.*' -prune -o -name '*.h' -print > $out/find.txt\"")
t_names=$(time_of names "$runs" "bash -c \"'$vx' --names -r '*.h' '$dir' > $out/names.txt\"")
printf '%-34s fd %ss, find %ss, vexlorin %ss = %s x fd, %s x find, %s MB\n' "--names -r '*.h'" \
    "$t_fd" "$t_find" "$t_names" "$(ratio "$t_names" "$t_fd")" "$(ratio "$t_names" "$t_find")" \
    "$(peak_of "$vx" --names -r '*.h' "$dir")"
echo "  listed: fd $(wc -l <"$out/fd.txt"), find $(wc -l <"$out/find.txt"), vexlorin $(grep -c '' "$out/names.txt") lines"
