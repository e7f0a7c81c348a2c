#include "quota/TimeToLimit.h"

#include <gtest/gtest.h>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"
#include "model/StatusFigures.h"
#include "quota/QuotaCalculator.h"

namespace halvorn {
namespace {

using testing::at;
using testing::conversation;
using testing::step;

// The default (Pro) tier: 10,000,000 tokens in five hours.
const Instant now = at("2025-03-12T12:00:00Z");

QuotaSettings syncedAt(double percent, Instant timestamp) {
    QuotaSettings settings;
    settings.syncedRemainingPercent = percent;
    settings.syncTimestamp = timestamp;
    return settings;
}

struct LimitCase {
    const char* name;
    std::vector<StepUsage> steps;
    QuotaSettings settings;
    std::optional<double> expected;
};

class TimeToLimitTest : public ::testing::TestWithParam<LimitCase> {
protected:
    testing::ScopedTimeZone zone{"UTC"};
};

TEST_P(TimeToLimitTest, ProjectsTheWindowForward) {
    const LimitCase& c = GetParam();
    const std::vector<ConversationRecord> records{conversation("a", c.steps)};
    const std::optional<double> result = QuotaCalculator::secondsUntilLimit(records, c.settings, now);
    ASSERT_EQ(result.has_value(), c.expected.has_value()) << (result ? *result : -1);
    if (c.expected) {
        EXPECT_NEAR(*result, *c.expected, 1e-6);
    }
}

// Burn rates are what the last five minutes recorded: 300,000 tokens there burn 1,000 a second.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeToLimitTest,
    ::testing::Values(LimitCase{"Idle", {}, {}, std::nullopt},
                      LimitCase{"OldStepsOnlyNeverReachIt", {step(now - 3600, 9'000'000)}, {}, std::nullopt},
                      // 10 % used, 9M to go at 3,333.3 a second.
                      LimitCase{"SteadyBurn", {step(now - 60, 1'000'000)}, {}, 2700},
                      // At 1,000 a second; 6M leave after 30 minutes, before the limit, and buy 6,000 s more.
                      LimitCase{"StepsLeaveFirst", {step(now - 16200, 6'000'000), step(now - 60, 300'000)}, {}, 9700},
                      // 100 a second for 99,700 s: beyond the window's span.
                      LimitCase{"SlowerThanFiveHours", {step(now - 60, 30'000)}, {}, std::nullopt},
                      LimitCase{"OverQuota", {step(now - 600, 11'000'000)}, {}, 0},
                      LimitCase{"ExactlyUsedUp", {step(now - 600, 6'000'000, 4'000'000)}, {}, 0},
                      // 60 % used at the sync an hour ago, fading by a fifth of it an hour (0.48 now); the steps
                      // before the sync do not count; 1,000 a second after it. Net rise 6.667e-5 a second.
                      LimitCase{"CalibratedWindowFades",
                                {step(now - 7200, 5'000'000), step(now - 60, 300'000)},
                                syncedAt(40, now - 3600),
                                7350},
                      LimitCase{"CalibratedWithoutBurnOnlyFades",
                                {step(now - 1800, 300'000)},
                                syncedAt(10, now - 3600),
                                std::nullopt},
                      LimitCase{"CalibratedUsedUp", {}, syncedAt(0, now), 0},
                      // A sync stamped a little ahead (clock skew) does not fade until its instant: 0.6
                      // used (the step before the sync burns but does not count), fading from 2 s on.
                      LimitCase{"SyncAheadFadesFromItsInstant",
                                {step(now - 60, 300'000)},
                                syncedAt(40, now + 2),
                                2.0 + (1 - 0.6 - 1e-4 * 2) / (1e-4 - 0.6 / 18000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeToLimitConsistency, UsedUpExactlyWhenTheSnapshotSaysSo) {
    testing::ScopedTimeZone zone{"UTC"};
    for (const int64_t tokens : {9'999'999, 10'000'000, 10'000'001}) {
        const std::vector<ConversationRecord> records{conversation("a", {step(now - 7200, tokens)})};
        const QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(records, {}, now);
        const auto seconds = QuotaCalculator::secondsUntilLimit(records, {}, now);
        EXPECT_EQ(snapshot.remainingRatio == 0, seconds == 0.0) << tokens;
    }
}

TEST(TimeToLimitText, SaysHowLongThePaceLasts) {
    EXPECT_EQ(StatusFigures::timeToLimitText(std::nullopt), "按当前速度 5 小时内不会用尽");
    EXPECT_EQ(StatusFigures::timeToLimitText(0.0), "额度已用尽");
    EXPECT_EQ(StatusFigures::timeToLimitText(4800), "按当前速度约 1h 20m 后用尽");
    EXPECT_EQ(StatusFigures::timeToLimitText(30), "按当前速度约 < 1m 后用尽");
}

}  // namespace
}  // namespace halvorn
