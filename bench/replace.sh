#!/usr/bin/env bash
# Times vexlorin-cli's replace of a frequent word over the benchmark tree beside the search of
# that word, on a warm cache: the search, the replace shown as a diff (--dry-run: every file read,
# planned and diffed) and the replace itself (every file written). Each replace starts from a
# fresh copy of the tree, made outside the timing.
#
#   bench/replace.sh [DIR]
#
# DIR defaults to the tree of bench/bench.sh. WORD (default "the", whole word, case ignored) and
# BENCH_RUNS (default 5) may be set. Prints the median wall times, the ratio of each replace to
# the search, and the hits and files of the replace.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench >/dev/null

source bench/tree.sh "${1:-}"
source bench/cli.sh
runs=${BENCH_RUNS:-5}
source bench/hyperfine.sh
word=${WORD:-the}

copy="$out/tree"
restore="rm -rf '$copy' && cp -a '$dir' '$copy'"
eval "$restore"
warm_cache "$copy"
describe_tree
flags="-r -w -i --encoding auto"
export VEXLORIN_HOME="$out/home"
mkdir -p "$VEXLORIN_HOME"

declare -A cmd=(
    [search]="$vx $flags -- '$word' '$copy' > $out/search.txt"
    [dryrun]="$vx $flags --replace WORD --dry-run -- '$word' '$copy' > $out/dryrun.txt"
    [replace]="$vx $flags --replace WORD -- '$word' '$copy' > $out/replace.txt"
)
declare -A t=()
for step in search dryrun replace; do
    prepare=()
    [ "$step" = replace ] && prepare=(--prepare "bash -c \"$restore\"")
    hyperfine -N --warmup 1 --runs "$runs" -i "${prepare[@]}" --export-json "$out/$step.json" \
        "bash -c \"${cmd[$step]}\"" >/dev/null 2>&1
    t[$step]=$(median "$out/$step.json")
done
ratio() { python3 -c "print('%.2f' % ($1 / ${t[search]}))"; }
printf '%-28s %9s %9s\n' "\"$word\" (-w -i, auto)" "median" "x search"
printf '%-28s %8ss %9s\n' "search" "${t[search]}" "1.00"
printf '%-28s %8ss %9s\n' "replace --dry-run (diff)" "${t[dryrun]}" "$(ratio "${t[dryrun]}")"
printf '%-28s %8ss %9s\n' "replace (files written)" "${t[replace]}" "$(ratio "${t[replace]}")"
echo "    $(tail -n 1 "$out/replace.txt")"
echo "    search: $(grep -c '^   (' "$out/search.txt") hit lines"
