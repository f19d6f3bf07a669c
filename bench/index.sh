#!/usr/bin/env bash
# Times a project search with a content index against ripgrep and the plain walk, on a warm
# cache, and what the index costs to build and to keep.
#
#   bench/index.sh [DIR [RARE FREQUENT]]
#
# DIR defaults to the tree of bench/bench.sh. For the rare and the frequent string, both case
# modes, it prints the median wall time of ripgrep over the tree (`rg -F -n -a --no-ignore`),
# `vexlorin-cli -r` over the tree and `vexlorin-cli -r -p` of an indexed project of the same
# tree, with the ratios to ripgrep. Then the time to make the indexed project and to refresh
# it with nothing changed, each beside one ripgrep search, and the index's size beside the
# tree's. BENCH_RUNS sets the number of timed runs (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench >/dev/null

source bench/tree.sh "${1:-}"
rare=${2:-GIT_ROOT_DIR}
frequent=${3:-return}

source bench/cli.sh
source bench/hyperfine.sh
# The projects live in a program directory of their own.
export VEXLORIN_HOME="$out/home"
mkdir -p "$VEXLORIN_HOME"
warm_cache "$dir"

cpu() { # hyperfine's JSON -> mean user + system seconds
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.3f" % (r["user"] + r["system"]))' "$1"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
time_of() { # name runs command: the median of the command's wall time
    hyperfine -N --warmup 1 --runs "$2" -i --export-json "$out/$1.json" "$3" >/dev/null 2>&1
    median "$out/$1.json"
}

make="bash -c \"rm -f '$VEXLORIN_HOME'/project/bench.*; '$vx' --make-project bench '$dir' '*.*' -r --index > /dev/null\""
build_runs=$(( runs < 3 ? runs : 3 ))
t_make=$(time_of make "$build_runs" "$make")
t_update=$(time_of update "$build_runs" "$vx --update-project bench")
t_rg=$(time_of rgone "$runs" "bash -c \"rg -F -n -a --no-ignore -- '$rare' '$dir' > $out/rg.txt\"")

tree_bytes=$(find "$dir" -type f -not -path '*/.*' -printf '%s\n' | awk '{s += $1} END {print s}')
index_bytes=$(stat -c %s "$VEXLORIN_HOME/project/bench.vxk")
list_bytes=$(( $(stat -c %s "$VEXLORIN_HOME/project/bench.vxi") + $(stat -c %s "$VEXLORIN_HOME/project/bench.vxj") ))

describe_tree
# Wall times, and beside them the processor time (user + system), which a busy machine
# disturbs less.
printf '%-22s %10s %10s %10s %8s %8s   %-24s\n' "pattern" "ripgrep" "vx -r" "vx -p idx" "rg/idx" \
    "vx-r/rg" "cpu: rg / vx -r / idx"
for pattern in "$rare" "$frequent"; do
    for icase in "" "-i"; do
        rg_t=$(time_of rg "$runs" "bash -c \"rg -F -n -a --no-ignore $icase -- '$pattern' '$dir' > $out/rg.txt\"")
        walk_t=$(time_of walk "$runs" "bash -c \"'$vx' -r $icase -- '$pattern' '$dir' > $out/walk.txt\"")
        idx_t=$(time_of idx "$runs" "bash -c \"'$vx' -r $icase -p bench -- '$pattern' '$dir' > $out/idx.txt\"")
        # The indexed search must give the walk's result, the description line (which names the
        # project) and the time line aside.
        if ! cmp -s <(sed '1d;$d' "$out/walk.txt") <(sed '1d;$d' "$out/idx.txt"); then
            echo "index.sh: the indexed search of '$pattern' $icase differs from the walk" >&2
            exit 1
        fi
        printf '%-22s %9ss %9ss %9ss %8s %8s   %ss / %ss / %ss\n' "$pattern ${icase:-(case)}" \
            "$rg_t" "$walk_t" "$idx_t" "$(ratio "$rg_t" "$idx_t")" "$(ratio "$walk_t" "$rg_t")" \
            "$(cpu "$out/rg.json")" "$(cpu "$out/walk.json")" "$(cpu "$out/idx.json")"
    done
done
echo "Making the indexed project: ${t_make}s = $(ratio "$t_make" "$t_rg") x one ripgrep search of '$rare' (${t_rg}s);" \
    "cpu $(cpu "$out/make.json")s vs $(cpu "$out/rgone.json")s"
echo "Refreshing it, nothing changed: ${t_update}s = $(ratio "$t_update" "$t_rg") x; cpu $(cpu "$out/update.json")s"
echo "Index: $((index_bytes / 1024)) KiB = $(python3 -c "print('%.1f' % (100 * $index_bytes / $tree_bytes))") % of the tree (list and names files: $((list_bytes / 1024)) KiB)"
