#!/bin/sh
# Builds the drag benchmark in Release in its own directory and runs it with the settings saved
# in the background (as the program does) and on the main thread, for comparison.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=${HALVORN_DRAG_BENCH_DIR:-/tmp/build-drag-bench}

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORN_TESTS=OFF -DHALVORN_BENCH=ON \
    >/dev/null
cmake --build "$build_dir" --target halvorn_budget_drag_bench -j2 >/dev/null
nice -n 19 "$build_dir/bench/console/halvorn_budget_drag_bench"
nice -n 19 "$build_dir/bench/console/halvorn_budget_drag_bench" --synchronous
