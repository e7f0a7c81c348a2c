#!/bin/sh
# Builds the quota benchmark in Release in its own directory, runs it and prints how many times
# the floor loop computeSnapshot takes (target: at most 3).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=${HALVORN_QUOTA_BENCH_DIR:-/tmp/build-quota-bench}

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DHALVORN_CORE_ONLY=ON -DHALVORN_TESTS=OFF -DHALVORN_BENCH=ON >/dev/null
cmake --build "$build_dir" --target halvorn_quota_bench -j2 >/dev/null

# Repetitions interleaved at random, so that a burst of load elsewhere on the machine weighs on
# the floor and the computation alike; CPU time, medians.
results=$("$build_dir/bench/quota/halvorn_quota_bench" --benchmark_repetitions=15 \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.3 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
echo "$results" | grep -E '_median' | cut -d, -f1,4,5 | tr -d '"' | sed 's/,/: /; s/,/ /' 
echo "$results" | awk -F, '
    /BM_FloorSumOfActualTokens_median/ { floor = $4 }
    /BM_ComputeSnapshot_median/ { snapshot = $4 }
    END {
        if (floor <= 0) { print "no floor figure"; exit 1 }
        printf "computeSnapshot / floor = %.2f (target <= 3)\n", snapshot / floor
    }'
