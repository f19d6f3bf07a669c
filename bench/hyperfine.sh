# Sourced by the benchmark scripts that time with hyperfine, after bench/tree.sh: sets runs
# (BENCH_RUNS, default 10), a scratch folder $out removed on exit, and the helpers below.
runs=${BENCH_RUNS:-10}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median() { # hyperfine's JSON -> median seconds
    python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}
warm_cache() { # DIR...: read every file once, so each tool meets a warm cache
    find "$@" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true
}
describe_tree() { # the first line of a report
    local files size
    files=$(find "$dir" -type f -not -path '*/.*' | wc -l)
    size=$(du -sh "$dir" | cut -f1)
    echo "Tree: $dir ($size, $files files); $(nproc) cores; median of $runs warm runs"
}
