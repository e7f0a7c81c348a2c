// computeSnapshot over a month of heavy use (1,000,000 steps in 2,000 conversations, about three
// quarters of them older than the week), against the floor any computation over those steps
// pays: reading each step once and summing its input and output.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "quota/QuotaCalculator.h"

namespace {

using namespace halvorn;

constexpr int conversationCount = 2000;
constexpr int stepsPerConversation = 500;
constexpr double spanSeconds = 30 * 86400.0;
const Instant now = Instant::fromUnixSeconds(1741780800);  // 2025-03-12T12:00:00Z

const std::vector<ConversationRecord>& corpus() {
    static const std::vector<ConversationRecord> records = [] {
        std::mt19937_64 random(20250312);
        std::uniform_real_distribution<double> age(0, spanSeconds);
        std::uniform_int_distribution<int64_t> input(0, 40000);
        std::uniform_int_distribution<int64_t> cacheRead(0, 200000);
        std::uniform_int_distribution<int64_t> output(0, 4000);
        const std::vector<ModelName> models{"Gemini 3 Pro", "Gemini 3 Flash", "Claude Sonnet 4.5", "Auto"};

        std::vector<ConversationRecord> result;
        result.reserve(conversationCount);
        for (int c = 0; c < conversationCount; ++c) {
            // Each conversation lives over a stretch of the month, its steps in time order.
            const double first = age(random);
            const double length = std::min(first, std::uniform_real_distribution<double>(3600, 4 * 86400)(random));
            std::vector<double> ages(stepsPerConversation);
            std::uniform_real_distribution<double> within(first - length, first);
            for (double& a : ages) a = within(random);
            std::sort(ages.begin(), ages.end(), std::greater<>());

            ConversationRecord record;
            record.id = "conversation-" + std::to_string(c);
            record.title = "Conversation " + std::to_string(c);
            const ModelName& model = models[static_cast<size_t>(c) % models.size()];
            record.currentModel = model.str();
            record.steps.reserve(stepsPerConversation);
            for (int s = 0; s < stepsPerConversation; ++s) {
                record.steps.push_back(StepUsage{s, now - ages[static_cast<size_t>(s)], input(random),
                                                 cacheRead(random), output(random), model});
            }
            record.lastModifiedAt = record.steps.back().timestamp;
            result.push_back(std::move(record));
        }
        return result;
    }();
    return records;
}

void BM_FloorSumOfActualTokens(benchmark::State& state) {
    const auto& records = corpus();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const ConversationRecord& record : records) {
            for (const StepUsage& step : record.steps) sum += step.inputTokens + step.outputTokens;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * conversationCount * stepsPerConversation);
}

void BM_ComputeSnapshot(benchmark::State& state) {
    const auto& records = corpus();
    const QuotaSettings settings;
    for (auto _ : state) {
        QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(records, settings, now);
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetItemsProcessed(state.iterations() * conversationCount * stepsPerConversation);
}

// The same with `now` two months later: every step is older than every period, so this is the
// cost of the pass itself.
void BM_ComputeSnapshotAllOld(benchmark::State& state) {
    const auto& records = corpus();
    const QuotaSettings settings;
    for (auto _ : state) {
        QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(records, settings, now + 90 * 86400.0);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_ComputeSnapshotAllOld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSumOfActualTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
