#!/usr/bin/env bash
# Patterns that match the empty string, beside a frequent literal: vexlorin-cli's wall time,
# peak resident memory and hit lines for -E 'x*', 'a?', '(|a)', '\b', '^', '$' and for "e", each
# with the number of lines ripgrep lists for it (every line once). An empty match gives a line
# one hit line at most, so these cost about what "e" costs.
#
#   bench/emptymatch.sh [DIR [CLI]]
#
# DIR defaults to the tree of bench/bench.sh; CLI to build/vexlorin-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh bench >/dev/null
source bench/tree.sh "${1:-}"
vx=$(realpath "${2:-build/vexlorin-cli}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
find "$dir" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true

echo "Tree: $dir ($(du -sh "$dir" | cut -f1)); $(nproc) cores; one warm run each"
printf '%-8s %9s %9s %12s %12s\n' "pattern" "seconds" "peak MB" "hit lines" "rg lines"
for pattern in e 'x*' 'a?' '(|a)' '\b' '^' '$'; do
    vxflags=(-r -E)
    rgflags=()
    if [ "$pattern" = e ]; then
        vxflags=(-r)
        rgflags=(-F)
    fi
    # Masks "*": every file, as ripgrep reads them (both leave hidden names out).
    /usr/bin/time -f '%e %M' -o "$out/time" \
        "$vx" "${vxflags[@]}" -- "$pattern" "$dir" '*' >"$out/vx.txt" 2>/dev/null || true
    read -r seconds kb <"$out/time"
    hits=$(grep -c '^   (' "$out/vx.txt" || true)
    rglines=$(rg -n -a --no-ignore "${rgflags[@]}" -- "$pattern" "$dir" | wc -l)
    printf '%-8s %9s %9s %12s %12s\n' "$pattern" "$seconds" "$((kb / 1024))" "$hits" "$rglines"
done
