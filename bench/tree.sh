# Sourced by the benchmark scripts: sets `dir` to the tree to search. Without an argument that is
# a copy of /usr/include and /usr/share/doc under /tmp (links kept, so every tool walks the same
# files), made once.
dir=${1:-}
if [ -z "$dir" ]; then
    dir=/tmp/vexlorin-bench-tree
    if [ ! -d "$dir" ]; then
        mkdir -p "$dir"
        cp -a /usr/include "$dir/include"
        cp -a /usr/share/doc "$dir/doc"
    fi
fi
