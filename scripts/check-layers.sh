#!/usr/bin/env bash
# Checks that every include of src/ runs downhill: a file includes headers of its own folder
# or of a layer below it. The console and the window each stand on the plain layers and
# never include each other:
#
#   common < pdf < readers < index < engine < history < replace < cli
#                                                         < platform < dialogs < mainwindow < src/main.cpp
#
# Prints each include that runs uphill with its file and line, and fails. A new folder under
# src/ must be given its place in the lists below first.
set -euo pipefail
cd "$(dirname "$0")/.."

# The plain layers under both front ends, lowest first; then each front end's own layers,
# lowest first ("." is src/main.cpp). A folder may include the plain layers below it, and a
# front end's folder every plain layer and its own front end's layers below it.
base=(common pdf readers index engine history replace)
console=(cli)
window=(platform dialogs mainwindow .)

declare -A may
below=" "
for folder in "${base[@]}"; do
    may[$folder]=$below
    below+="$folder "
done
for stack in console window; do
    declare -n layers=$stack
    own=$below
    for folder in "${layers[@]}"; do
        may[$folder]=$own
        own+="$folder "
    done
done
chain() { local IFS=' ' all="$*"; echo "${all// / < }"; }
order="$(chain "${base[@]}") < ($(chain "${console[@]}") | $(chain "${window[@]}"))"

status=0
while IFS= read -r folder; do
    if [ -z "${may[$folder]+set}" ]; then
        echo "check-layers: src/$folder has no place in the layers of scripts/check-layers.sh" >&2
        status=1
    fi
done < <(find src \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' | sed 's#^src/\?##; s#^$#.#' | sort -u)

while IFS=: read -r file line text; do
    folder=$(dirname "${file#src/}")
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    [ "$target" = "$folder" ] && continue
    if [[ "${may[$folder]:-}" != *" $target "* ]]; then
        echo "$file:$line: $text" >&2
        status=1
    fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src)

if [ "$status" -ne 0 ]; then
    echo "check-layers: the includes above run uphill ($order)" >&2
    exit 1
fi
echo "layers: every include of src/ runs downhill"
