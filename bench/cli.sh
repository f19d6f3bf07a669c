# Sourced by the benchmark scripts: builds an optimized vexlorin-cli without the window (in
# build-bench/ or $VEXLORIN_BENCH_BUILD) and sets vx to its absolute path.
build=${VEXLORIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLORIN_GUI=OFF \
    -DVEXLORIN_TESTS=OFF >/dev/null
cmake --build "$build" --target vexlorin-cli >/dev/null
vx=$(realpath "$build/vexlorin-cli")
