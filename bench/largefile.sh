#!/usr/bin/env bash
# Speed of searching large files (the ones that are mapped): vexlorin-cli over a few files of
# hundreds of megabytes, on a warm cache, median wall time of BENCH_RUNS runs (default 7).
#
#   bench/largefile.sh [CLI...]
#
# With several vexlorin-cli programs (an older build, this one) they are timed side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${BENCH_RUNS:-7}
clis=("$@")
[ ${#clis[@]} -gt 0 ] || clis=(build/vexlorin-cli)

dir=/tmp/vexlorin-bench-large
if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    # Lines of source-like text with a rare word now and then.
    python3 - "$dir" <<'PY'
import random, sys
random.seed(7)
words = ["return", "static", "const", "int", "value", "buffer", "size", "index", "(", ")", ";"]
for n in range(2):
    with open(f"{sys.argv[1]}/large{n}.txt", "w") as f:
        written = 0
        while written < 300 << 20:
            line = " ".join(random.choice(words) for _ in range(12))
            if random.random() < 0.0005:
                line += " GIT_ROOT_DIR"
            f.write(line + "\n")
            written += len(line) + 1
PY
fi
cat "$dir"/* >/dev/null
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "Tree: $dir ($(du -sh "$dir" | cut -f1)); median of $runs warm runs"
for flags in "" "-i"; do
    for cli in "${clis[@]}"; do
        times=()
        for _ in $(seq "$runs"); do
            t0=$(date +%s.%N)
            "$cli" -r $flags GIT_ROOT_DIR "$dir" '*.txt' >/dev/null || true
            t1=$(date +%s.%N)
            times+=("$(echo "$t1 - $t0" | bc -l)")
        done
        printf '%-18s %-40s %7.3f s\n' "GIT_ROOT_DIR $flags" "$cli" \
            "$(printf '%s\n' "${times[@]}" | median)"
    done
done
