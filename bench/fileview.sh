#!/usr/bin/env bash
# The file view on files too large to read at once: a 1 GB text file with a hit near its end,
# and a file of one 100 MB line. For each, the time from the click on the hit line to the hit
# painted in the file view, and the resident memory the view added (bench/fileviewprobe.cpp):
# "cold" before the window knows the file's lines, "prepared" after the line index that a
# search's hand-over starts in the background is done.
#
#   bench/fileview.sh
#
# The files are made once in /tmp/vexlorin-bench-fileview and read once before the runs, so
# the cache is warm as after the search that found the hit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build >/dev/null

build=${VEXLORIN_BENCH_GUI_BUILD:-build-bench-gui}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLORIN_TESTS=OFF -DVEXLORIN_BENCH=ON \
    >/dev/null
cmake --build "$build" --target bench_fileviewprobe >/dev/null

dir=/tmp/vexlorin-bench-fileview
mkdir -p "$dir"
if [ ! -f "$dir/large.txt" ]; then
    # About 12 million lines of 89 bytes; the hit 20 lines before the end.
    python3 - "$dir/large.txt" <<'PY'
import sys
block = "".join("log line %08d some text to fill the line up to a typical width of ninety\n" % i
                for i in range(10000)).encode()
with open(sys.argv[1], "wb") as f:
    written = 0
    while written < (1 << 30):
        f.write(block)
        written += len(block)
    f.write(b"the needle near the end\n")
    f.write(block[:20 * 75])
PY
fi
if [ ! -f "$dir/oneline.txt" ]; then
    python3 - "$dir/oneline.txt" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"needle ")
    chunk = b"minified();" * (1 << 16)
    for _ in range((100 << 20) // len(chunk) + 1):
        f.write(chunk)
PY
fi
cat "$dir/large.txt" "$dir/oneline.txt" >/dev/null

source bench/headless.sh
printf '[Setup]\r\nSaveHistory=0\r\nBeepAfterEnd=0\r\n' >"$work/Vexseek.ini"

hit=$(grep -n -m1 -a 'the needle near the end' "$dir/large.txt" | cut -d: -f1)
echo "$(du -h "$dir/large.txt" | cut -f1) file, $(wc -l <"$dir/large.txt") lines, hit on line $hit;" \
    "$(nproc) cores"
for mode in cold prepared; do
    VEXLORIN_HOME=$work "$build/bench_fileviewprobe" "$mode" "$dir/large.txt" "$hit" needle
done
echo "$(du -h "$dir/oneline.txt" | cut -f1) file of one line:"
VEXLORIN_HOME=$work "$build/bench_fileviewprobe" cold "$dir/oneline.txt" 1 needle
