#!/usr/bin/env bash
# Configures and builds into build/ (or $VEXLORIN_BUILD_DIR); extra arguments go to cmake.
# $VEXLORIN_BUILD_TARGET builds that one target instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run
dir=${VEXLORIN_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${VEXLORIN_BUILD_TARGET:+--target "$VEXLORIN_BUILD_TARGET"}
