#!/usr/bin/env bash
# Configures and builds into build/ (or $VEXLORIN_BUILD_DIR); arguments go to the configure
# step. VEXLORIN_WERROR and VEXLORIN_BENCH, when set (ON/OFF), set the options of those names.
# $VEXLORIN_BUILD_TARGET builds that one target instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run
dir=${VEXLORIN_BUILD_DIR:-build}
options=()
[ -n "${VEXLORIN_WERROR:-}" ] && options+=("-DVEXLORIN_WERROR=$VEXLORIN_WERROR")
[ -n "${VEXLORIN_BENCH:-}" ] && options+=("-DVEXLORIN_BENCH=$VEXLORIN_BENCH")
# Objects compiled once on this machine are reused by every build tree and every checkout:
# paths inside the checkout are hashed relative to it.
if command -v ccache >/dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=true
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${VEXLORIN_BUILD_TARGET:+--target "$VEXLORIN_BUILD_TARGET"}
