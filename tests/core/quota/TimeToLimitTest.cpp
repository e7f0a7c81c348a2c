/*
 * Checks secondsUntilLimit, the projected time until the five-hour window's used share reaches 1.
 * Table cases pin single values, and a consistency test ties a zero answer to zero remaining.
 * twoPassFigures works out the same figures separately by walking the window in stretches between
 * the points where its share changes course. It is compared with the snapshot over seeded random
 * windows, budgets, syncs and later clocks, and a last test checks how the figure is worded.
 */
#include "quota/TimeToLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"
#include "model/StatusFigures.h"
#include "model/TokenTotals.h"
#include "quota/QuotaCalculator.h"
#include "quota/QuotaRules.h"

namespace halvorn {
namespace {

using testing::at;
using testing::conversation;
using testing::step;

// The default (Pro) tier: 10,000,000 tokens in five hours.
const Instant now = at("2025-03-12T12:00:00Z");

// Settings on the default tier that carry only a synced percent and its instant, for use inside
// the case tables.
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

// The zone is fixed for each case so that period boundaries do not follow the machine's local
// time.
class TimeToLimitTest : public ::testing::TestWithParam<LimitCase> {
protected:
    testing::ScopedTimeZone zone{"UTC"};
};

TEST_P(TimeToLimitTest, ProjectsTheWindowForward) {
    const LimitCase& c = GetParam();
    const std::vector<ConversationRecord> records{conversation("a", c.steps)};
    const std::optional<double> result = QuotaCalculator::computeSnapshot(records, c.settings, now).secondsUntilLimit;
    // Presence must match first; the streamed value shows the wrong figure, or -1 when none came.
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

// 9,999,999 tokens two hours old leave a sliver and no burn, so no time is given. At 10,000,000
// and above, remaining is 0 and the time is exactly 0.
TEST(TimeToLimitConsistency, UsedUpExactlyWhenTheSnapshotSaysSo) {
    testing::ScopedTimeZone zone{"UTC"};
    for (const int64_t tokens : {9'999'999, 10'000'000, 10'000'001}) {
        const std::vector<ConversationRecord> records{conversation("a", {step(now - 7200, tokens)})};
        const QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(records, {}, now);
        const auto seconds = snapshot.secondsUntilLimit;
        EXPECT_EQ(snapshot.remainingRatio == 0, seconds == 0.0) << tokens;
    }
}

// The reference: the second pass that worked out the used share and the time to the limit
// apart from the snapshot, before both came from the snapshot's own pass. Kept as it was.
struct TwoPassFigures {
    double usedNow = 0;
    std::optional<double> secondsUntilLimit;
};

// Collects the window's steps with when each leaves, the after-sync sum and the burn-span sum,
// then takes the used share now. It then walks the next five hours in stretches between change
// points, and within each stretch the share moves linearly.
TwoPassFigures twoPassFigures(const std::vector<ConversationRecord>& records, const QuotaSettings& settings,
                              Instant now) {
    using namespace QuotaCalculator;
    // leavesAfter is the number of seconds from now until the step drops out of the window;
    // afterSync marks the steps that count while calibrated.
    struct WindowStep {
        double leavesAfter = 0;
        double actual = 0;
        bool afterSync = false;
    };
    // The tokens present during a stretch, plus the faded synced share at its start and that
    // share's rate of change.
    struct Stretch {
        double tokens = 0;
        double fadingShare = 0;
        double fadingSlope = 0;
    };
    const Calibration calibration = calibrationOf(settings, now);
    const Instant windowStart = now - rollingWindowSeconds;
    const Instant burnStart = now - burnRateSpanSeconds;
    const Instant futureLimit = now + futureToleranceSeconds;

    std::vector<WindowStep> window;
    TokenTotals windowTotals;
    int64_t tokensAfterSync = 0;
    int64_t recentTokens = 0;
    for (const ConversationRecord& record : records) {
        for (const StepUsage& step : record.steps) {
            const Instant t = step.timestamp;
            // The negated form also skips NaN instants; the bounds run from the window start to
            // five seconds ahead, both inclusive.
            if (!(t >= windowStart && t <= futureLimit)) continue;
            const int64_t actual = saturatingAdd(step.inputTokens, step.outputTokens);
            const bool afterSync = calibration.isCalibrated && t > calibration.syncInstant;
            windowTotals.add(step);
            if (afterSync) tokensAfterSync = saturatingAdd(tokensAfterSync, actual);
            if (t >= burnStart) recentTokens = saturatingAdd(recentTokens, actual);
            // For example, a step at now - 16,200 leaves after 1,800 s.
            window.push_back({(t + rollingWindowSeconds) - now, static_cast<double>(actual), afterSync});
        }
    }

    // The floor of 1 keeps a zero or negative budget from dividing by zero.
    const double divisor = std::max(settings.effectiveBudget5h(), 1.0);
    const double syncedUsed = 1 - calibration.syncedPercent / percentScale;
    TwoPassFigures result;
    if (calibration.isCalibrated) {
        // A sync an hour old has decay 0.8; a sync stamped ahead has a negative age clamped to 0,
        // so it has not faded at all.
        const double decay = std::max(0.0, 1 - std::max(0.0, now - calibration.syncInstant) / rollingWindowSeconds);
        result.usedNow = static_cast<double>(tokensAfterSync) / divisor + syncedUsed * decay;
    } else {
        result.usedNow = static_cast<double>(windowTotals.actualTokens()) / divisor;
    }
    // A share at or past the limit gives 0 seconds at once, which is the case the consistency test
    // ties to zero remaining.
    if (result.usedNow >= 1) {
        result.secondsUntilLimit = 0.0;
        return result;
    }

    // Burn is taken as steady at the last five minutes' rate, so 300,000 tokens give 1,000 a
    // second.
    const double burnPerSecond = static_cast<double>(recentTokens) / burnRateSpanSeconds;
    const double syncAge = now - calibration.syncInstant;
    // A sync 3 s ahead begins fading 3 s from now; any other sync fades from now on.
    const double fadeStart = std::max(0.0, -syncAge);
    // After this many seconds the sync is a full window old and the share counts all window tokens
    // again; an hour-old sync ends after 14,400 s.
    const double calibrationEnd = rollingWindowSeconds - syncAge;
    // The change points are now, the end of one window, each step's leave time and, when
    // calibrated, the fade start and the end of calibration.
    std::vector<double> changes{0, rollingWindowSeconds};
    for (const WindowStep& step : window) changes.push_back(step.leavesAfter);
    if (calibration.isCalibrated) {
        changes.push_back(fadeStart);
        changes.push_back(calibrationEnd);
    }
    // Drops points outside [0, window], NaN among them, before sorting and merging duplicates.
    std::erase_if(changes, [](double s) { return !(s >= 0 && s <= rollingWindowSeconds); });
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    // Sorting by leave time lets one index walk forward and drop steps as the stretches pass.
    std::sort(window.begin(), window.end(),
              [](const WindowStep& a, const WindowStep& b) { return a.leavesAfter < b.leavesAfter; });

    // The starting sums hold every window step; steps are subtracted as they leave.
    double allTokens = 0;
    double syncedTokens = 0;
    for (const WindowStep& step : window) {
        allTokens += step.actual;
        if (step.afterSync) syncedTokens += step.actual;
    }
    size_t gone = 0;
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        const double from = changes[i];
        const double to = changes[i + 1];
        const double middle = (from + to) / 2;
        // Testing against the stretch's middle settles a step that leaves exactly on a boundary
        // once, for the stretch after it.
        while (gone < window.size() && window[gone].leavesAfter < middle) {
            allTokens -= window[gone].actual;
            if (window[gone].afterSync) syncedTokens -= window[gone].actual;
            ++gone;
        }
        // The same midpoint rule decides the end of calibration.
        const bool calibrated = calibration.isCalibrated && middle < calibrationEnd;
        Stretch stretch{calibrated ? syncedTokens : allTokens, 0, 0};
        if (calibrated) {
            // The share already faded since fadeStart when the stretch begins, as a fraction of
            // the window.
            const double fadedAtStart = std::max(0.0, from - fadeStart) / rollingWindowSeconds;
            stretch.fadingShare =
                syncedUsed * std::max(0.0, 1 - std::max(0.0, syncAge) / rollingWindowSeconds - fadedAtStart);
            // The share fades only once past fadeStart; before that, a sync stamped ahead holds
            // still.
            if (middle > fadeStart) stretch.fadingSlope = -syncedUsed / rollingWindowSeconds;
        }
        // Tokens burned from now on all stay in the window, since the horizon never exceeds one
        // window. For StepsLeaveFirst, the second stretch starts at 1,800 s with (300,000 +
        // 1,800,000) / 10,000,000 = 0.21 and rises 1e-4 a second, so it reaches 1 at 1,800 + 7,900
        // = 9,700.
        const double usedAtStart = (stretch.tokens + burnPerSecond * from) / divisor + stretch.fadingShare;
        const double slope = burnPerSecond / divisor + stretch.fadingSlope;
        if (usedAtStart >= 1) {
            result.secondsUntilLimit = from;
            return result;
        }
        const double usedAtEnd = usedAtStart + slope * (to - from);
        if (usedAtEnd >= 1) {
            // Solved linearly within the stretch and capped at the stretch's end.
            result.secondsUntilLimit = std::min(to, from + (1 - usedAtStart) / slope);
            return result;
        }
    }
    // No stretch reached the limit within one window, so no time is given.
    return result;
}

// Steps spread over the window and a little beyond it on both sides, at a steady, seeded pace.
std::vector<ConversationRecord> busyWindow(unsigned seed, int steps, int64_t largest) {
    std::mt19937 random(seed);
    // Offsets run from before the window start to 4 s ahead, inside the five-second tolerance, so
    // some steps fall outside the window and a few lie in the future.
    std::uniform_real_distribution<double> offset(-19000, 4);
    std::uniform_int_distribution<int64_t> tokens(0, largest);
    std::vector<ConversationRecord> records;
    for (int r = 0; r < 4; ++r) {
        std::vector<StepUsage> list;
        // Four conversations of steps/4 steps each, with input and output drawn separately up to
        // largest.
        for (int i = 0; i < steps / 4; ++i) list.push_back(step(now + offset(random), tokens(random), tokens(random)));
        records.push_back(conversation("c" + std::to_string(r), std::move(list)));
    }
    return records;
}

TEST(TimeToLimitOnePass, GivesTheFiguresOfTheTwoPasses) {
    testing::ScopedTimeZone zone{"UTC"};
    QuotaSettings custom;
    custom.preset = QuotaPreset::custom;
    custom.customBudget5h = 2'000'000;
    const std::vector<ConversationRecord> quiet = busyWindow(1, 40, 40'000);
    const std::vector<ConversationRecord> busy = busyWindow(2, 400, 12'000);
    const std::vector<ConversationRecord> heavy = busyWindow(3, 400, 60'000);
    const std::vector<ConversationRecord> none;
    const std::vector<ConversationRecord> steady{
        conversation("a", {step(now - 16200, 6'000'000), step(now - 60, 300'000)})};
    // Holds the record lists by reference; they are locals that outlive the loop.
    const struct {
        const char* name;
        const std::vector<ConversationRecord>& records;
        QuotaSettings settings;
    } cases[] = {
        {"nothing", none, {}},
        {"steps leave before the limit", steady, {}},
        {"a quiet window", quiet, {}},
        {"a busy window", busy, {}},
        {"over the quota", heavy, {}},
        {"a small custom budget", quiet, custom},
        {"calibrated an hour ago", busy, syncedAt(40, now - 3600)},
        {"calibrated just now at 0 %", quiet, syncedAt(0, now)},
        {"calibrated at 100 % almost five hours ago", busy, syncedAt(100, now - 17990)},
        {"a sync stamped ahead", busy, syncedAt(55.5, now + 3)},
        {"a sync too old to count", busy, syncedAt(10, now - 18001)},
        {"calibrated over a small budget", heavy,
         [&] {
             // A calibrated sync on a 2,000,000-token custom budget, built in place.
             QuotaSettings s = syncedAt(70, now - 600);
             s.preset = QuotaPreset::custom;
             s.customBudget5h = 2'000'000;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving the clock shifts which steps are in the window and the burn span, and it ages
        // each sync. At +600 s the sync 17,990 s old is past the window, and at +1.5 s the sync 3
        // s ahead is still ahead.
        for (const double later : {0.0, 1.5, 600.0, 7200.0}) {
            const TwoPassFigures expected = twoPassFigures(c.records, c.settings, now + later);
            const QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(c.records, c.settings, now + later);
            // The snapshot clamps the ratios to [0, 1] and calls the quota over only strictly
            // above 1, while the two-pass figure keeps the raw share.
            EXPECT_EQ(snapshot.usedRatio, std::clamp(expected.usedNow, 0.0, 1.0)) << later;
            EXPECT_EQ(snapshot.remainingRatio, std::clamp(1 - expected.usedNow, 0.0, 1.0)) << later;
            EXPECT_EQ(snapshot.isOverQuota, expected.usedNow > 1) << later;
            ASSERT_EQ(snapshot.secondsUntilLimit.has_value(), expected.secondsUntilLimit.has_value()) << later;
            // The share is now worked out at both ends of each stretch by the snapshot's own rule
            // rather than along a slope derived by hand: equal but for rounding.
            if (expected.secondsUntilLimit) {
                EXPECT_NEAR(*snapshot.secondsUntilLimit, *expected.secondsUntilLimit, 1e-4);
            }
        }
    }
}

// nullopt and 0 each get a fixed message of their own.
TEST(TimeToLimitText, SaysHowLongThePaceLasts) {
    EXPECT_EQ(StatusFigures::timeToLimitText(std::nullopt), "按当前速度 5 小时内不会用尽");
    EXPECT_EQ(StatusFigures::timeToLimitText(0.0), "额度已用尽");
    // 4,800 s is 80 minutes, shown as 1h 20m; 30 s is under a minute and is shown as < 1m.
    EXPECT_EQ(StatusFigures::timeToLimitText(4800), "按当前速度约 1h 20m 后用尽");
    EXPECT_EQ(StatusFigures::timeToLimitText(30), "按当前速度约 < 1m 后用尽");
}

}  // namespace
}  // namespace halvorn
