#!/usr/bin/env bash
# The model-switch search on 2 MiB hostile user inputs (Release build); target: each under 50 ms.
# Environment: HALVORN_BENCH_BUILD (build dir, shared with run.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_BENCH_BUILD:-/tmp/halvorn-bench-transcript}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORN_CORE_ONLY=ON -DHALVORN_BENCH=ON \
    -DHALVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target halvorn_model_selection_bench >/dev/null
nice -n 19 "$build/bench/transcript/halvorn_model_selection_bench"
