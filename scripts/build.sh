#!/usr/bin/env bash
# Configures and builds into build/ (or $VEXLORIN_BUILD_DIR); arguments go to the configure
# step. VEXLORIN_WERROR and VEXLORIN_BENCH, when set (ON/OFF), set the options of those names.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run
dir=${VEXLORIN_BUILD_DIR:-build}
options=()
[ -n "${VEXLORIN_WERROR:-}" ] && options+=("-DVEXLORIN_WERROR=$VEXLORIN_WERROR")
[ -n "${VEXLORIN_BENCH:-}" ] && options+=("-DVEXLORIN_BENCH=$VEXLORIN_BENCH")
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
