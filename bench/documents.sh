#!/usr/bin/env bash
# Searching inside documents and archives: a generated tree of 1,000 files (zip, tar.gz, tar.xz,
# tar.bz2, tar.zst archives of prose, and .docx, .odt, .epub, .pdf documents), searched by
# vexlorin-cli with -z (all of it) and with --archives (the archives only) beside ugrep -z on the
# archives, for a rare and a frequent word: median wall time of BENCH_RUNS warm runs (default 10),
# the ratio to ugrep (goal: no slower than ugrep on the archives), and the peak memory.
#
#   bench/documents.sh [CLI]
#
# CLI defaults to build/vexlorin-cli; ugrep and hyperfine are installed when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh bench >/dev/null
vx=$(realpath "${1:-build/vexlorin-cli}")
dir=$(mktemp -d)
source bench/hyperfine.sh
trap 'rm -rf "$out" "$dir"' EXIT
python3 bench/documents.py "$dir"
describe_tree
warm_cache "$dir"
arch="$dir/archives"
# On a busy machine the wall time follows how many threads a program runs as much as the work
# it does, so the processor time (user + system, mean) stands beside it.
cpu() { # hyperfine's JSON -> mean user + system seconds
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.3f" % (r["user"] + r["system"]))' "$1"
}
printf '%-8s | %-16s | %-28s | %-22s | %-16s | %s\n' word "vexlorin -z" \
    "vexlorin --archives (cpu)" "ugrep -z (cpu)" "vx / ugrep (cpu)" "peak (-z)"
for word in quokka the; do
    hyperfine -w 2 -r "$runs" --export-json "$out/all.json" \
        "$vx -r -z $word $dir > $out/all.txt" >/dev/null
    hyperfine -w 2 -r "$runs" --export-json "$out/arch.json" \
        "$vx -r --archives $word $arch > $out/arch.txt" >/dev/null
    hyperfine -w 2 -r "$runs" --export-json "$out/ug.json" \
        "ugrep -r -z -n -F -a $word $arch > $out/ug.txt" >/dev/null
    a=$(median "$out/all.json") v=$(median "$out/arch.json") u=$(median "$out/ug.json")
    /usr/bin/time -f '%M' -o "$out/peak" "$vx" -r -z "$word" "$dir" >/dev/null
    vlines=$(grep -c '^   (' "$out/arch.txt" || true)
    ulines=$(wc -l <"$out/ug.txt")
    vc=$(cpu "$out/arch.json") uc=$(cpu "$out/ug.json")
    printf '%-8s | %-16s | %-28s | %-22s | %-16s | %s MB\n' "$word" "$a s" \
        "$v s ($vc s), $vlines lines" "$u s ($uc s), $ulines" \
        "$(python3 -c "print('%.2f (%.2f)' % ($v / $u, $vc / $uc))")" \
        "$(($(cat "$out/peak") / 1024))"
done
