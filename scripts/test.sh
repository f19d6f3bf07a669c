#!/usr/bin/env bash
# Builds everything and runs every test, headless; then builds and tests without the window
# (VEXLORIN_GUI=OFF, in build-nogui/ or $VEXLORIN_NOGUI_BUILD_DIR), the proof that the engine,
# the console front end and their tests need no Qt; first the format check of src/ and tests/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/format.sh --check
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
    export XDG_RUNTIME_DIR=$(mktemp -d /tmp/vx-runtime-XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
fi
run_tests() { # build dir
    (cd "$1" && ctest --output-on-failure --no-tests=error --timeout 300 -j2)
}
run_tests "${VEXLORIN_BUILD_DIR:-build}"
bash scripts/package-check.sh

nogui=${VEXLORIN_NOGUI_BUILD_DIR:-build-nogui}
VEXLORIN_BUILD_DIR=$nogui VEXLORIN_BENCH=OFF bash scripts/build.sh -DVEXLORIN_GUI=OFF
run_tests "$nogui"
