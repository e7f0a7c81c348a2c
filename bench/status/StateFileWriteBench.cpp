// What one publication costs the running program's main thread: encoding the state and replacing
// the state file (in a private folder under the temporary directory; the runtime folder is
// usually a tmpfs, which is no slower).

#include <unistd.h>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "json/StatusState.h"
#include "posix/StateFile.h"

namespace {

using namespace halvorn;

StatusState sampleState() {
    StatusState state;
    state.figures.remainingRatio = 0.7349;
    state.figures.usedRatio = 0.2651;
    state.figures.actualTokens5h = 2651000;
    state.figures.budget5h = 10000000;
    state.figures.burnRateTokensPerMinute = 1250.5;
    state.figures.nextRecoveryInSeconds = 600;
    state.figures.fullResetInSeconds = 7500;
    state.figures.secondsUntilLimit = 3600;
    state.figures.cpuUsageRatio = 0.125;
    state.figures.memoryUsedBytes = 8000000000;
    state.figures.memoryTotalBytes = 16000000000;
    state.updatedAt = Instant::fromUnixSeconds(1738296306);
    state.pid = 4242;
    return state;
}

void encode(benchmark::State& loop) {
    const StatusState state = sampleState();
    for (auto _ : loop) benchmark::DoNotOptimize(encodeStatusState(state));
}
BENCHMARK(encode);

void encodeAndWrite(benchmark::State& loop) {
    const auto folder = std::filesystem::temp_directory_path() / ("halvorn-state-bench-" + std::to_string(::getpid()));
    const StateFile file(folder, "state.json");
    const StatusState state = sampleState();
    for (auto _ : loop) {
        if (!file.write(*encodeStatusState(state) + "\n")) loop.SkipWithError("write failed");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(encodeAndWrite);

}  // namespace

BENCHMARK_MAIN();
