#!/usr/bin/env bash
# JSON records of one long line against the text output of the same search: a file of one
# 2 MB line holding 400,000 hits, median wall time of BENCH_RUNS runs (default 5) of each form,
# their ratio (goal: JSON within 2x the text) and each form's peak resident memory.
#
#   bench/jsonline.sh [CLI]
#
# CLI defaults to build/vexlorin-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh bench >/dev/null
vx=$(realpath "${1:-build/vexlorin-cli}")
runs=${BENCH_RUNS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 -c 'import sys; open(sys.argv[1], "w").write("abcde" * 400000 + "\n")' "$dir/line.txt"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A seconds peak
for form in text json; do
    flags=()
    [ "$form" = json ] && flags=(--json)
    times=()
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%e %M' -o "$dir/time" "$vx" "${flags[@]}" e "$dir" '*.txt' >"$dir/out"
        read -r t kb <"$dir/time"
        times+=("$t")
    done
    seconds[$form]=$(printf '%s\n' "${times[@]}" | median)
    peak[$form]=$((kb / 1024))
done
echo "One line of $(stat -c %s "$dir/line.txt") bytes, 400000 hits; median of $runs runs"
printf '%-6s %9s %9s\n' "form" "seconds" "peak MB"
for form in text json; do
    printf '%-6s %9s %9s\n' "$form" "${seconds[$form]}" "${peak[$form]}"
done
python3 -c "print('json/text: %.2f' % (${seconds[json]} / max(${seconds[text]}, 0.001)))"
