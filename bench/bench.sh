#!/usr/bin/env bash
# Times vexlorin-cli against ripgrep, ugrep and GNU grep doing the same work on a warm cache.
#
#   bench/bench.sh [DIR [RARE FREQUENT]]
#
# DIR defaults to a copy of /usr/include and /usr/share/doc under /tmp (links kept, so every
# tool walks the same files). Prints the median wall time of each tool for a rare and a frequent
# string, case-sensitive and ignoring case, with the ratio to ripgrep, and the peak memory of
# vexlorin-cli. BENCH_RUNS sets the number of timed runs (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench >/dev/null

source bench/tree.sh "${1:-}"
rare=${2:-GIT_ROOT_DIR}
frequent=${3:-return}
source bench/cli.sh
source bench/hyperfine.sh
warm_cache "$dir"

describe_tree
printf '%-22s %10s %10s %10s %10s %7s %7s\n' "pattern" "vexlorin" "ripgrep" "ugrep" "grep" \
    "vx/rg" "grep/rg"

for pattern in "$rare" "$frequent"; do
    for icase in "" "-i"; do
        # Every tool writes its output to a file: grep stops at its first match on /dev/null.
        declare -A cmd=(
            [vx]="$vx -r $icase -- '$pattern' '$dir' > $out/vx.txt"
            [rg]="rg -F -n -a --no-ignore $icase -- '$pattern' '$dir' > $out/rg.txt"
            [ug]="ugrep -rnpF -a $icase -- '$pattern' '$dir' > $out/ug.txt"
            [gr]="grep -rnF -a --exclude='.*' --exclude-dir='.*' $icase -- '$pattern' '$dir' > $out/gr.txt"
        )
        declare -A t=()
        for tool in vx rg ug gr; do
            hyperfine -N --warmup 2 --runs "$runs" -i --export-json "$out/$tool.json" \
                "bash -c \"${cmd[$tool]}\"" >/dev/null 2>&1
            t[$tool]=$(median "$out/$tool.json")
        done
        ratio=$(python3 -c "print('%.2f' % (${t[vx]} / ${t[rg]}))")
        gratio=$(python3 -c "print('%.2f' % (${t[gr]} / ${t[rg]}))")
        printf '%-22s %9ss %9ss %9ss %9ss %7s %7s\n' "$pattern ${icase:-(case)}" \
            "${t[vx]}" "${t[rg]}" "${t[ug]}" "${t[gr]}" "$ratio" "$gratio"
    done
done

peak=$( { /usr/bin/time -f '%M' "$vx" -r "$frequent" "$dir" >/dev/null; } 2>&1 | tail -1)
echo "Peak memory of vexlorin-cli -r $frequent: $((peak / 1024)) MiB"
