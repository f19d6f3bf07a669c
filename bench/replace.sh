#!/usr/bin/env bash
# Times vexlorin-cli's replace of a frequent word over the benchmark tree beside the search of
# that word, on a warm cache: the search, the replace shown as a diff (--dry-run: every file read,
# planned and diffed) and the replace itself (every file written). Each replace starts from a
# fresh copy of the tree, made outside the timing.
#
#   bench/replace.sh [DIR]
#
# DIR defaults to the tree of bench/bench.sh. Two words are timed: "return" (whole word, about
# 100,000 hits in 4,000 files of the benchmark tree) and "the" (whole word, case ignored, about
# 490,000 hits in 10,600 files); WORDS may name others ("word:flags,word:flags"). BENCH_RUNS
# (default 5) may be set; VEXLORIN_CLI names another vexlorin-cli to time (an older build, to
# compare in turns). Prints for each step the median wall time and the mean processor time
# (user + system) with their ratios to the search's, the load before and after, and the hits
# and files of the replace. The fresh copy is flushed to the disk before each replace, so a
# replace does not pay for writing out the copy.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench >/dev/null

source bench/tree.sh "${1:-}"
source bench/cli.sh
vx=${VEXLORIN_CLI:-$vx}
runs=${BENCH_RUNS:-5}
source bench/hyperfine.sh
words=${WORDS:-"return:-w,the:-w -i"}

copy="$out/tree"
restore="rm -rf '$copy' && cp -a '$dir' '$copy' && sync"
describe_tree
export VEXLORIN_HOME="$out/home"
mkdir -p "$VEXLORIN_HOME"

ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
IFS=, read -ra cases <<< "$words"
for case in "${cases[@]}"; do
    eval "$restore"
    warm_cache "$copy"
    word=${case%%:*}
    flags="-r ${case#*:} --encoding auto"
    declare -A cmd=(
        [search]="$vx $flags -- '$word' '$copy' > $out/search.txt"
        [dryrun]="$vx $flags --replace WORD --dry-run -- '$word' '$copy' > $out/dryrun.txt"
        [replace]="$vx $flags --replace WORD -- '$word' '$copy' > $out/replace.txt"
    )
    declare -A t=() cpu=()
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    for step in search dryrun replace; do
        prepare=()
        [ "$step" = replace ] && prepare=(--prepare "bash -c \"$restore\"")
        hyperfine -N --warmup 1 --runs "$runs" -i "${prepare[@]}" --export-json "$out/$step.json" \
            "bash -c \"${cmd[$step]}\"" >/dev/null 2>&1
        t[$step]=$(median "$out/$step.json")
        cpu[$step]=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.3f" % (r["user"] + r["system"]))' "$out/$step.json")
    done
    row() { # NAME STEP
        printf '%-28s %8ss %8s %8ss %8s\n' "$1" "${t[$2]}" "$(ratio "${t[$2]}" "${t[search]}")" \
            "${cpu[$2]}" "$(ratio "${cpu[$2]}" "${cpu[search]}")"
    }
    printf '%-28s %9s %8s %9s %8s\n' "\"$word\" (${case#*:}, auto)" "wall" "x search" "cpu" "x search"
    row "search" search
    row "replace --dry-run (diff)" dryrun
    row "replace (files written)" replace
    echo "    load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "    $(tail -n 1 "$out/replace.txt")"
    echo "    search: $(grep -c '^   (' "$out/search.txt") hit lines"
done
