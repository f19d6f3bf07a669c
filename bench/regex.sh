#!/usr/bin/env bash
# Times vexlorin-cli's regular-expression mode (-E) against ripgrep and ugrep doing the same work
# on a warm cache.
#
#   bench/regex.sh [DIR]
#
# DIR defaults to the tree of bench/bench.sh. Four patterns: one with a rare literal, one with a
# frequent literal, one with no literal to look for first, and one ignoring case. Prints the
# median wall time of each tool, the ratio to ripgrep and each tool's number of output lines
# (vexlorin-cli prints one line per hit plus its block lines, so only the order of size
# compares). BENCH_RUNS sets the number of timed runs (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench >/dev/null

source bench/tree.sh "${1:-}"
source bench/cli.sh
source bench/hyperfine.sh
warm_cache "$dir"

describe_tree
printf '%-26s %10s %10s %10s %7s %7s\n' "pattern" "vexlorin" "ripgrep" "ugrep" "vx/rg" "ug/rg"

# pattern|flags: "-i" ignores case in every tool.
cases=('GIT_[A-Z]+_DIR|' 'return [a-z]+;|' '\w+_t\b|' 'struct [a-z]+_info|-i')
for entry in "${cases[@]}"; do
    pattern=${entry%|*}
    icase=${entry#*|}
    # Every tool writes its output to a file, so none can stop early.
    declare -A cmd=(
        [vx]="$vx -r -E $icase -- '$pattern' '$dir' > $out/vx.txt"
        [rg]="rg -n -a --no-ignore $icase -- '$pattern' '$dir' > $out/rg.txt"
        [ug]="ugrep -rnp -a $icase -- '$pattern' '$dir' > $out/ug.txt"
    )
    declare -A t=()
    for tool in vx rg ug; do
        hyperfine -N --warmup 2 --runs "$runs" -i --export-json "$out/$tool.json" \
            "bash -c \"${cmd[$tool]}\"" >/dev/null 2>&1
        t[$tool]=$(median "$out/$tool.json")
    done
    ratio=$(python3 -c "print('%.2f' % (${t[vx]} / ${t[rg]}))")
    uratio=$(python3 -c "print('%.2f' % (${t[ug]} / ${t[rg]}))")
    printf '%-26s %9ss %9ss %9ss %7s %7s\n' "$pattern ${icase:-(case)}" \
        "${t[vx]}" "${t[rg]}" "${t[ug]}" "$ratio" "$uratio"
    echo "    output lines: vexlorin $(wc -l <"$out/vx.txt"), ripgrep $(wc -l <"$out/rg.txt"), ugrep $(wc -l <"$out/ug.txt")"
done
