#!/usr/bin/env bash
# Builds everything and runs every test, headless; then builds and tests without the window
# (VEXLORIN_GUI=OFF, in build-nogui/ or $VEXLORIN_NOGUI_BUILD_DIR), the proof that the engine,
# the console front end and their tests need no Qt; first the format check of src/ and tests/
# and the check that the includes of src/ run down the layers.
# Last the same tests built with sanitizers; VEXLORIN_SANITIZERS=0 leaves those out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/format.sh --check
bash scripts/check-layers.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
    export XDG_RUNTIME_DIR=$(mktemp -d /tmp/vx-runtime-XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
fi
run_tests() { # build dir, then ctest arguments
    (cd "$1" && shift && ctest --output-on-failure --no-tests=error --timeout 300 -j2 "$@")
}
run_tests "${VEXLORIN_BUILD_DIR:-build}"
bash scripts/package-check.sh

nogui=${VEXLORIN_NOGUI_BUILD_DIR:-build-nogui}
VEXLORIN_BUILD_DIR=$nogui VEXLORIN_BENCH=OFF bash scripts/build.sh -DVEXLORIN_GUI=OFF
run_tests "$nogui"

[ "${VEXLORIN_SANITIZERS:-1}" = 0 ] && exit 0
# Each sanitizer build in its own directory, tests only (no benchmark probes), optimized
# lightly to build and run fast enough.
san=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1")
export VEXLORIN_BENCH=OFF
# AddressSanitizer and UndefinedBehaviorSanitizer: everything, the window included.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
VEXLORIN_BUILD_DIR=build-asan bash scripts/build.sh "${san[@]}" -DVEXLORIN_SANITIZE=address,undefined
run_tests build-asan
# ThreadSanitizer: the engine and the console with their tests, without Qt.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-qt.supp
VEXLORIN_BUILD_DIR=build-tsan bash scripts/build.sh "${san[@]}" -DVEXLORIN_SANITIZE=thread -DVEXLORIN_GUI=OFF
# Reading a 2 GiB file under ThreadSanitizer takes longer than the test timeout; the other
# builds search it, and its threads are those of every smaller search here.
run_tests build-tsan -E '^DirSearch.FilesOfMoreThan2GiBAreSearchedAndSizedTruly$'
# And the window's hand-over from the engine's threads. The rest of the window is left out:
# Qt is not instrumented, and its own cross-thread posting (a result file's writer reporting
# back) looks racy to ThreadSanitizer.
VEXLORIN_BUILD_DIR=build-tsan-window VEXLORIN_BUILD_TARGET=mainwindow_searchhost_tests \
    bash scripts/build.sh "${san[@]}" -DVEXLORIN_SANITIZE=thread
run_tests build-tsan-window -R '^mainwindow_searchhost_tests$'
