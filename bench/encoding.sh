#!/usr/bin/env bash
# Times vexlorin-cli --encoding auto against --encoding bytes, with ripgrep's own encoding
# handling beside them (-E none: bytes; its default: byte-order marks; -E NAME: one fixed
# encoding), on a warm cache.
#
#   bench/encoding.sh [DIR [ASCII CHINESE]]
#
# DIR defaults to the benchmark tree of bench/tree.sh. A second tree of generated Chinese text
# (the same text as UTF-8, Big5, GBK and UTF-16 with its mark, 200 files of each) shows the cost
# of files that are decoded. BENCH_RUNS sets the number of timed runs (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build bench >/dev/null

source bench/tree.sh "${1:-}"
ascii=${2:-GIT_ROOT_DIR}
chinese=${3:-中文}
source bench/cli.sh
source bench/hyperfine.sh

legacy=/tmp/vexlorin-bench-encodings
if [ ! -d "$legacy" ]; then
    mkdir -p "$legacy"
    python3 - "$legacy" <<'PY'
import os, sys
root = sys.argv[1]
line = "這是一個中文檔案，包含中文字與一些 ASCII words: return value GIT_ROOT_DIR. 繁體測試第{}行。\n"
text = "".join(line.format(i) for i in range(900))  # about 64 KB of UTF-8
for name, codec, mark in [("utf8", "utf-8", b""), ("big5", "big5", b""), ("gbk", "gbk", b""),
                          ("utf16", "utf-16-le", b"\xff\xfe")]:
    os.makedirs(os.path.join(root, name))
    data = mark + text.encode(codec)
    for i in range(200):
        with open(os.path.join(root, name, "f%03d.txt" % i), "wb") as f:
            f.write(data)
PY
fi

warm_cache "$dir" "$legacy"

time_of() { # name command
    hyperfine -N --warmup 2 --runs "$runs" -i --export-json "$out/$1.json" "bash -c \"$2\"" \
        >/dev/null 2>&1
    median "$out/$1.json"
}

echo "Trees: $dir ($(du -sh "$dir" | cut -f1)), $legacy ($(du -sh "$legacy" | cut -f1));" \
    "$(nproc) cores; median of $runs warm runs"
printf '%-30s %9s %9s %7s %11s %11s\n' "tree / text" "bytes" "auto" "auto/b" "rg -E none" \
    "rg (marks)"
for tree in "$dir" "$legacy"; do
    for text in "$ascii" "$chinese"; do
        b=$(time_of bytes "$vx -r --encoding bytes -- '$text' '$tree' > $out/b.txt")
        a=$(time_of auto "$vx -r --encoding auto -- '$text' '$tree' > $out/a.txt")
        rn=$(time_of rgnone "rg -F -n -a --no-ignore -E none -- '$text' '$tree' > $out/rn.txt")
        rm_=$(time_of rgauto "rg -F -n -a --no-ignore -- '$text' '$tree' > $out/ra.txt")
        ratio=$(python3 -c "print('%.2f' % ($a / $b))")
        printf '%-30s %8ss %8ss %7s %10ss %10ss\n' "$(basename "$tree") $text" "$b" "$a" "$ratio" \
            "$rn" "$rm_"
    done
done

# Where ripgrep is told the legacy encoding it finds the word in that encoding's files only.
big5=$(time_of rgbig5 "rg -F -n -a --no-ignore -E big5 -- '$chinese' '$legacy/big5' > $out/r5.txt")
vxbig5=$(time_of vxbig5 "$vx -r --encoding auto -- '$chinese' '$legacy/big5' > $out/v5.txt")
vxfixed=$(time_of vxfixed "$vx -r --encoding Big5 -- '$chinese' '$legacy/big5' > $out/v6.txt")
echo "Big5 files only, $chinese: vexlorin auto ${vxbig5}s, vexlorin --encoding Big5" \
    "${vxfixed}s, rg -E big5 ${big5}s"
echo "Hit lines: auto $(grep -c '^   (' "$out/a.txt" || true) in the last run"
