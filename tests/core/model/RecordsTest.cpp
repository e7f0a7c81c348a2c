/*
 * Tests the small value records: token counts for steps and totals, the cache hit ratio, additions
 * that saturate, clamped system metrics, the shared empty values, and model names that share
 * storage yet compare by text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"
#include "model/TokenTotals.h"

namespace halvorn {
namespace {

TEST(RecordsTest, ActualTokensLeaveCacheReadsOut) {
    const StepUsage step{1, Instant{}, 1200, 30000, 300, "Auto"};
    // Input 1200 plus output 300 gives 1500, and the 30000 cache reads are not counted.
    EXPECT_EQ(step.actualTokens(), 1500);

    TokenTotals totals;
    totals.add(step);
    totals.add(step);
    // The last field counts the steps added.
    EXPECT_EQ(totals, (TokenTotals{2400, 60000, 600, 2}));
    EXPECT_EQ(totals.actualTokens(), 3000);
}

TEST(RecordsTest, CacheHitRatio) {
    // The ratio is cache reads over input plus cache reads, so 750 / (250 + 750) = 0.75. With both
    // at zero the result is 0, and output is not counted.
    EXPECT_EQ((TokenTotals{0, 0, 500, 1}).cacheHitRatio(), 0);
    EXPECT_DOUBLE_EQ((TokenTotals{250, 750, 0, 1}).cacheHitRatio(), 0.75);
}

TEST(RecordsTest, TotalsSaturateInsteadOfOverflowing) {
    TokenTotals totals{std::numeric_limits<int64_t>::max() - 1, 0, 0, 0};
    // max − 1 plus 10 stops at the int64 maximum, and actualTokens also stops there, since output
    // is already at the maximum.
    totals.add(StepUsage{1, Instant{}, 10, 0, std::numeric_limits<int64_t>::max(), "Auto"});
    EXPECT_EQ(totals.inputTokens, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(totals.actualTokens(), std::numeric_limits<int64_t>::max());
}

TEST(RecordsTest, SystemMetricsClampsTheCpuRatio) {
    // The CPU ratio is held to 0 through 1, and NaN is stored as 1.
    const struct {
        double given;
        double stored;
    } cases[] = {{1.7, 1}, {-0.2, 0}, {0.4, 0.4}, {std::nan(""), 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SystemMetrics::make(Instant{}, c.given, 0, 0).cpuUsageRatio, c.stored) << c.given;
    }
}

TEST(RecordsTest, MemoryUsageRatio) {
    // memoryUsageRatio is used over total: a zero total gives 0, more used than total gives 1, and
    // 50 of 200 gives 0.25.
    EXPECT_EQ(SystemMetrics::make(Instant{}, 0, 100, 0).memoryUsageRatio(), 0);
    EXPECT_EQ(SystemMetrics::make(Instant{}, 0, 300, 200).memoryUsageRatio(), 1);
    EXPECT_DOUBLE_EQ(SystemMetrics::make(Instant{}, 0, 50, 200).memoryUsageRatio(), 0.25);
}

TEST(RecordsTest, EmptyValuesAreMadeOnceAndStayTheSame) {
    const QuotaSnapshot first = QuotaSnapshot::empty();
    EXPECT_EQ(QuotaSnapshot::empty(), first);
    // empty() returns one shared object, so each call gives the same address.
    EXPECT_EQ(&QuotaSnapshot::empty(), &QuotaSnapshot::empty());
    EXPECT_EQ(first.budget5h, 10000000);
    EXPECT_EQ(first.remainingRatio, 1.0);
    EXPECT_TRUE(first.buckets5h.empty() && first.bucketsToday.empty() && first.buckets7d.empty());
    EXPECT_FALSE(first.nextRecoveryInSeconds.has_value());

    EXPECT_EQ(SystemMetrics::empty(), SystemMetrics::empty());
    EXPECT_EQ(SystemMetrics::empty().memoryTotalBytes, 0u);
}

TEST(RecordsTest, StepsShareModelNamesButCompareByText) {
    const ModelName name("Claude Sonnet");
    const StepUsage a{1, Instant{}, 1, 0, 1, name};
    const StepUsage b{1, Instant{}, 1, 0, 1, ModelName(std::string("Claude Sonnet"))};
    EXPECT_TRUE(a.modelName.sharesTextWith(name));
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace halvorn
