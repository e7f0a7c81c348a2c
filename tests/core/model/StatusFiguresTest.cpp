/*
 * Checks the StatusFigures percent helpers and quota texts. roundedPercent turns a ratio into a
 * whole percent, rounding halves away from zero. clampedPercent does the same and then limits the
 * result to 0..100, and both return fixed values for non-finite ratios instead of failing. The
 * quota cases build one DisplayFigures from a snapshot and compare the bar text with the capsule
 * text for each QuotaBarFormat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/StatusFigures.h"

namespace halvorn {
namespace {

// 0.735 gives 73.5, which rounds to 74. NaN gives 0 from both helpers, infinity clamps to 100, and
// ratios too large for int64_t saturate at its limits.
TEST(StatusFiguresTest, PercentsRoundHalfAwayFromZeroAndNeverFail) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double ratio;
        int64_t rounded;
        int64_t clamped;
    } cases[] = {
        {0.735, 74, 74},
        {0.7349, 73, 73},
        {0.005, 1, 1},
        {-0.005, -1, 0},
        {1.3, 130, 100},
        {-0.2, -20, 0},
        {nan, 0, 0},
        {inf, 0, 100},
        {-inf, 0, 0},
        {1e300, std::numeric_limits<int64_t>::max(), 100},
        {-1e300, std::numeric_limits<int64_t>::min(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusFigures::roundedPercent(c.ratio), c.rounded) << c.ratio;
        EXPECT_EQ(StatusFigures::clampedPercent(c.ratio), c.clamped) << c.ratio;
    }
    // wholePercent takes a value already in percent, so 63.5 rounds to 64.
    EXPECT_EQ(StatusFigures::wholePercent(63.5), 64);
}

TEST(StatusFiguresTest, QuotaTextsOfTheBarAndTheCapsule) {
    QuotaSnapshot snapshot = QuotaSnapshot::empty();
    // The token figure is 1,000,000 input plus 200,000 output, shown as 1.20M; the 9,000,000 cache
    // reads add nothing to it.
    snapshot.remainingRatio = 0.73;
    snapshot.totals5h.inputTokens = 1000000;
    snapshot.totals5h.outputTokens = 200000;
    snapshot.totals5h.cacheReadTokens = 9000000;
    const struct {
        QuotaBarFormat format;
        const char* bar;
        const char* capsule;
    } cases[] = {
        {QuotaBarFormat::remainingPercent, "73%", "73%"},
        {QuotaBarFormat::actualTokens, "1.20M", "1.20M"},
        {QuotaBarFormat::both, "73%\u00B71.20M", "73% \u00B7 1.20M"},
    };
    // The bar joins percent and tokens with a bare middle dot, while the capsule puts a space on
    // each side of it.
    for (const auto& c : cases) {
        const DisplayFigures figures = DisplayFigures::of(snapshot, SystemMetrics{});
        EXPECT_EQ(StatusFigures::formatQuotaText(figures, c.format), c.bar);
        EXPECT_EQ(StatusFigures::formattedQuota(figures, c.format), c.capsule);
    }
}

}  // namespace
}  // namespace halvorn
