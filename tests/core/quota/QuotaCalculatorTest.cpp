/*
 * Checks QuotaCalculator::computeSnapshot case by case against a clock fixed at 12:00 UTC on a
 * Wednesday. The cases cover the default budget, how a synced remaining percentage calibrates the
 * snapshot and fades, and which steps each period counts (an inclusive window start and five
 * seconds of future). They also cover recovery times, burn rate, activity, keeping cache reads out
 * of the ratios, saturation at the int64 limit, and the digests of conversations whose steps all
 * lie far from every period. The fixture's compute helper runs each record list with the same
 * clock, and syncedAt builds settings that carry only a sync figure and its instant.
 */
#include "quota/QuotaCalculator.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"

namespace halvorn {
namespace {

using testing::at;
using testing::conversation;
using testing::step;

// The budget the default settings resolve to; the ratios below are token counts divided by it, so
// 1,000,000 window tokens are 0.1.
constexpr double budget = 10000000;  // the default (Pro) tier

class QuotaCalculatorTest : public ::testing::Test {
protected:
    // Default settings mean the default tier with no sync, so every call that passes none is
    // uncalibrated against the 10,000,000 budget.
    QuotaSnapshot compute(const std::vector<ConversationRecord>& records, const QuotaSettings& settings = {}) const {
        return QuotaCalculator::computeSnapshot(records, settings, now);
    }

    // Either argument may be empty; the calibration table relies on that to show that a missing
    // percent or timestamp leaves the snapshot uncalibrated.
    static QuotaSettings syncedAt(std::optional<double> percent, std::optional<Instant> timestamp) {
        QuotaSettings settings;
        settings.syncedRemainingPercent = percent;
        settings.syncTimestamp = timestamp;
        return settings;
    }

    // UTC makes the today and week boundaries fall on UTC midnights, so the 12:00 clock below is
    // also the local hour the period tests count from.
    testing::ScopedTimeZone zone{"UTC"};
    const Instant now = at("2025-03-12T12:00:00Z");
};

// Even with no records the bucket series keep their fixed lengths, the ratios sit at fully
// remaining, and both recovery times are absent rather than zero.
TEST_F(QuotaCalculatorTest, NoRecords) {
    const QuotaSnapshot snapshot = compute({});
    EXPECT_EQ(snapshot.generatedAt, now);
    EXPECT_EQ(snapshot.budget5h, budget);
    EXPECT_EQ(snapshot.remainingRatio, 1);
    EXPECT_EQ(snapshot.usedRatio, 0);
    EXPECT_FALSE(snapshot.isOverQuota);
    EXPECT_FALSE(snapshot.isCalibrated);
    EXPECT_FALSE(snapshot.isActivelyRunning);
    EXPECT_EQ(snapshot.burnRateTokensPerMinute, 0);
    EXPECT_EQ(snapshot.activeConversationCount5h, 0);
    EXPECT_FALSE(snapshot.nextRecoveryInSeconds);
    EXPECT_FALSE(snapshot.fullResetInSeconds);
    EXPECT_EQ(snapshot.totals5h, TokenTotals{});
    EXPECT_EQ(snapshot.totalsToday, TokenTotals{});
    EXPECT_EQ(snapshot.totals7d, TokenTotals{});
    EXPECT_EQ(snapshot.buckets5h.size(), 15u);
    EXPECT_EQ(snapshot.bucketsToday.size(), 24u);
    EXPECT_EQ(snapshot.buckets7d.size(), 7u);
    EXPECT_TRUE(snapshot.recentConversations.empty());
}

// One row of the calibration table; remaining is the expected remainingRatio for a single
// 1,000,000-token step in the window.
struct CalibrationCase {
    const char* name;
    std::optional<double> percent;
    // A negative age puts the sync ahead of the clock, and an empty age means there is no
    // timestamp at all.
    std::optional<double> syncAge;  // now - syncTimestamp
    bool calibrated;
    double remaining;
};

// Lets GoogleTest print a failing parameter by its name instead of as a byte dump of the struct.
void PrintTo(const CalibrationCase& c, std::ostream* out) { *out << c.name; }

class CalibrationTest : public QuotaCalculatorTest, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(CalibrationTest, DecidesAndFadesTheSyncedFigure) {
    const CalibrationCase& c = GetParam();
    // With no sync age there is no timestamp; otherwise the sync sits that many seconds before
    // now, or after now for a negative age.
    const std::optional<Instant> timestamp = c.syncAge ? std::optional(now - *c.syncAge) : std::nullopt;
    // A window step before any sync: it weighs only when the snapshot is not calibrated.
    const QuotaSnapshot snapshot =
        compute({conversation("a", {step(now - 17999.5, 1000000)})}, syncedAt(c.percent, timestamp));
    // Uncalibrated, the step's 1,000,000 tokens leave 0.9 remaining; calibrated, the step lies
    // before every sync instant tried, so it drops out and only the faded synced share is left.
    EXPECT_EQ(snapshot.isCalibrated, c.calibrated);
    EXPECT_NEAR(snapshot.remainingRatio, c.remaining, 1e-12);
    // Zero in every row, because the step at now - 17,999.5 is never strictly after the sync, even
    // for the sync 17,999 s old.
    EXPECT_EQ(snapshot.tokensAfterSync, 0);
}

// The rows trace remaining = 1 - (1 - percent/100) × (1 - age/18000), so 40 % an hour ago gives 1
// - 0.6 × 0.8 = 0.52. An age of 18,000 s, a sync more than five seconds ahead, or a missing field
// leaves the snapshot uncalibrated at 0.9. A sync up to five seconds ahead counts but has not
// faded yet. The percent is clamped to 0–100, and NaN is taken as 100.
INSTANTIATE_TEST_SUITE_P(Cases, CalibrationTest,
                         ::testing::Values(CalibrationCase{"FortyPercentAnHourAgo", 40, 3600, true, 1 - 0.6 * 0.8},
                                           CalibrationCase{"AgeJustUnderTheWindow", 40, 17999, true,
                                                           1 - 0.6 * (1 / 18000.0)},
                                           CalibrationCase{"AgeExactlyTheWindow", 40, 18000, false, 0.9},
                                           CalibrationCase{"FourSecondsAhead", 40, -4, true, 0.4},
                                           CalibrationCase{"FiveSecondsAhead", 40, -5, true, 0.4},
                                           CalibrationCase{"SixSecondsAhead", 40, -6, false, 0.9},
                                           CalibrationCase{"AboveAHundredCountsAsAHundred", 150, 0, true, 1},
                                           CalibrationCase{"BelowZeroCountsAsZero", -20, 0, true, 0},
                                           CalibrationCase{"NotANumberCountsAsAHundred",
                                                           std::numeric_limits<double>::quiet_NaN(), 0, true, 1},
                                           CalibrationCase{"NoTimestamp", 40, std::nullopt, false, 0.9},
                                           CalibrationCase{"NoPercent", std::nullopt, 60, false, 0.9}),
                         [](const auto& info) { return info.param.name; });

// Of the steps at sync - 1, sync and sync + 1, only the last is strictly after the sync. Its
// 1,000,000 tokens add 0.1 to the faded 0.48, while totals5h still holds all 9,000,000.
TEST_F(QuotaCalculatorTest, TokensStrictlyAfterTheSyncCountInFull) {
    const Instant sync = now - 3600;
    const QuotaSnapshot snapshot = compute({conversation("a",
                                                         {
                                                             step(sync - 1, 5000000),
                                                             step(sync, 3000000),
                                                             step(sync + 1, 600000, 400000),
                                                         })},
                                           syncedAt(40, sync));
    EXPECT_TRUE(snapshot.isCalibrated);
    EXPECT_EQ(snapshot.tokensAfterSync, 1000000);
    EXPECT_NEAR(snapshot.usedRatio, 0.6 * 0.8 + 0.1, 1e-12);
    EXPECT_EQ(snapshot.totals5h.actualTokens(), 9000000);
}

TEST_F(QuotaCalculatorTest, UsedRatioAtAndAboveTheBudget) {
    struct Case {
        int64_t windowTokens;
        bool over;
        double used;
        double remaining;
    };
    // Each case splits the window tokens evenly between input and output. Exactly the budget is
    // used up but not over; 13,000,000 is over and still clamps the ratios to 1 and 0.
    for (const Case& c : {Case{10000000, false, 1, 0}, Case{13000000, true, 1, 0}, Case{2500000, false, 0.25, 0.75}}) {
        const QuotaSnapshot snapshot =
            compute({conversation("a", {step(now - 60, c.windowTokens / 2, c.windowTokens / 2)})});
        EXPECT_EQ(snapshot.isOverQuota, c.over) << c.windowTokens;
        EXPECT_EQ(snapshot.usedRatio, c.used) << c.windowTokens;
        EXPECT_EQ(snapshot.remainingRatio, c.remaining) << c.windowTokens;
    }
}

// A custom budget below the floor is raised to 500,000, so 250,000 tokens use half of it rather
// than 250 times the 1,000 asked for.
TEST_F(QuotaCalculatorTest, CustomBudgetHasAFloor) {
    QuotaSettings settings;
    settings.preset = QuotaPreset::custom;
    settings.customBudget5h = 1000;
    const QuotaSnapshot snapshot = compute({conversation("a", {step(now - 60, 250000)})}, settings);
    EXPECT_EQ(snapshot.budget5h, 500000);
    EXPECT_EQ(snapshot.usedRatio, 0.5);
}

TEST_F(QuotaCalculatorTest, PeriodBoundsAreInclusiveWithFiveSecondsOfFuture) {
    struct Case {
        const char* name;
        double offsetFromNow;
        bool counted;
    };
    // Each case is one 110-token step. A step exactly 18,000 s back or five seconds ahead is
    // counted; one half a second earlier or six seconds ahead is not.
    for (const Case& c : {Case{"window start", -18000, true}, Case{"five seconds ahead", 5, true},
                          Case{"six seconds ahead", 6, false}, Case{"before the window", -18000.5, false}}) {
        const QuotaSnapshot snapshot = compute({conversation("a", {step(now + c.offsetFromNow, 100, 10)})});
        EXPECT_EQ(snapshot.totals5h.stepCount, c.counted ? 1 : 0) << c.name;
        EXPECT_EQ(snapshot.activeConversationCount5h, c.counted ? 1 : 0) << c.name;
    }
    // Only the future steps are also in today and the week (window start is yesterday's 07:00).
    EXPECT_EQ(compute({conversation("a", {step(now + 5, 1)})}).totalsToday.stepCount, 1);
    EXPECT_EQ(compute({conversation("a", {step(now + 5, 1)})}).totals7d.stepCount, 1);
    EXPECT_EQ(compute({conversation("a", {step(now + 6, 1)})}).totalsToday.stepCount, 0);
    EXPECT_EQ(compute({conversation("a", {step(now + 6, 1)})}).totals7d.stepCount, 0);
}

// A step six seconds ahead is outside the window, yet it still sets the digest's last-active
// instant past the modification time 7,200 s back and makes the snapshot active.
TEST_F(QuotaCalculatorTest, AStepTooFarAheadStillShowsActivity) {
    const QuotaSnapshot snapshot = compute({conversation("a", {step(now + 6, 100)}, now - 7200)});
    EXPECT_TRUE(snapshot.isActivelyRunning);
    ASSERT_EQ(snapshot.recentConversations.size(), 1u);
    EXPECT_EQ(snapshot.recentConversations[0].lastActiveAt, now + 6);
    EXPECT_EQ(snapshot.recentConversations[0].stepCount5h, 0);
}

TEST_F(QuotaCalculatorTest, RecoveryTimes) {
    struct Case {
        const char* name;
        std::vector<double> stepOffsets;
        std::optional<double> nextRecovery;
        std::optional<double> fullReset;
    };
    for (const Case& c : {
             // nextRecovery is when the oldest window step leaves (18,000 minus its age) and
             // fullReset is when the newest does. With steps at -60, -3600, -7200 and -30 that
             // gives 10,800 and 17,970, whatever their order. A step that leaves at exactly 0
             // gives no next recovery, and a step at +4 pushes the full reset to 18,004.
             Case{"no window step", {-20000}, std::nullopt, std::nullopt},
             Case{"oldest exactly at window start", {-18000, -60}, std::nullopt, 17940},
             Case{"steps out of order", {-60, -3600, -7200, -30}, 10800, 17970},
             Case{"a future step", {-3600, 4}, 14400, 18004},
         }) {
        std::vector<StepUsage> steps;
        for (const double offset : c.stepOffsets) steps.push_back(step(now + offset, 1));
        const QuotaSnapshot snapshot = compute({conversation("a", steps)});
        EXPECT_EQ(snapshot.nextRecoveryInSeconds, c.nextRecovery) << c.name;
        EXPECT_EQ(snapshot.fullResetInSeconds, c.fullReset) << c.name;
    }
}

// The burn span is the last 300 s inclusive, so the step at -301 is left out and (500 + 1000)
// tokens over five minutes give 300 a minute. Activity needs a step within 90 s: -91 is not, -90
// is.
TEST_F(QuotaCalculatorTest, BurnRateAndActivity) {
    const QuotaSnapshot snapshot = compute({conversation("a", {step(now - 301, 7000), step(now - 300, 400, 100)}),
                                            conversation("b", {step(now - 91, 1000)})});
    EXPECT_EQ(snapshot.burnRateTokensPerMinute, (500 + 1000) / 5.0);
    EXPECT_FALSE(snapshot.isActivelyRunning);
    EXPECT_TRUE(compute({conversation("a", {step(now - 90, 1)})}).isActivelyRunning);
}

TEST_F(QuotaCalculatorTest, CacheReadsOnlyAppearInTheTotals) {
    // Builds the same two steps with a given cache-read count on each; the step at -7200 is in the
    // window but outside the burn span.
    const auto records = [&](int64_t cacheRead) {
        return std::vector{
            conversation("a", {step(now - 100, 1000, 500, cacheRead), step(now - 7200, 2000, 0, cacheRead)})};
    };
    const QuotaSnapshot plain = compute(records(0));
    // 4,000,000,000,000 cache-read tokens per step would swamp the budget, so any leak into the
    // ratios, the burn rate or the buckets would show.
    const QuotaSnapshot cached = compute(records(4000000000000));
    EXPECT_EQ(cached.usedRatio, plain.usedRatio);
    EXPECT_EQ(cached.remainingRatio, plain.remainingRatio);
    EXPECT_EQ(cached.burnRateTokensPerMinute, plain.burnRateTokensPerMinute);
    EXPECT_EQ(cached.buckets5h, plain.buckets5h);
    EXPECT_EQ(cached.totals5h.cacheReadTokens, 8000000000000);
    EXPECT_EQ(cached.totals5h.actualTokens(), plain.totals5h.actualTokens());
    // 1,000 + 500 + 2,000 + 0: the digest's window figure counts input and output only.
    EXPECT_EQ(cached.recentConversations[0].actualTokens5h, 3500);
}

TEST_F(QuotaCalculatorTest, TotalsPerPeriod) {
    // now is 12:00 UTC on a Wednesday: window from 07:00, today from 00:00, week from Thursday.
    const QuotaSnapshot snapshot = compute({
        conversation("a", {step(at("2025-03-12T11:00:00Z"), 1, 2, 3), step(at("2025-03-12T06:00:00Z"), 10, 20, 30)}),
        conversation("b", {step(at("2025-03-06T00:00:00Z"), 100, 200, 300), step(at("2025-03-05T23:59:59Z"), 1000)}),
    });
    // Only the 11:00 step is in the window from 07:00. Today from 00:00 adds the 06:00 step, and
    // the week adds the step at Thursday 00:00 but not the one a second earlier, whose 1,000
    // tokens appear nowhere.
    EXPECT_EQ(snapshot.totals5h, (TokenTotals{1, 3, 2, 1}));
    EXPECT_EQ(snapshot.totalsToday, (TokenTotals{11, 33, 22, 2}));
    EXPECT_EQ(snapshot.totals7d, (TokenTotals{111, 333, 222, 3}));
    EXPECT_EQ(snapshot.activeConversationCount5h, 1);
}

// Sums clamp at the int64 limit instead of wrapping. Both steps fall in the newest bucket, index
// 14, which holds max, and the conversation's share of a saturated window is exactly 1.
TEST_F(QuotaCalculatorTest, HugeCountsSaturate) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    const QuotaSnapshot snapshot =
        compute({conversation("a", {step(now - 60, max, max, max), step(now - 30, max, 1, max)})});
    EXPECT_EQ(snapshot.totals5h, (TokenTotals{max, max, max, 2}));
    EXPECT_EQ(snapshot.buckets5h[14].actualTokens, max);
    EXPECT_EQ(snapshot.recentConversations[0].totalActualTokens, max);
    EXPECT_TRUE(snapshot.isOverQuota);
    EXPECT_EQ(snapshot.recentConversations[0].shareOf5h, 1);
}

// A 30-day-old step feeds no period and no activity, yet it still gives the digest its totals and
// last-active instant; the stepless conversation is not listed.
TEST_F(QuotaCalculatorTest, RecordsOlderThanTheWeekOnlyFeedTheDigests) {
    const QuotaSnapshot snapshot =
        compute({conversation("old", {step(now - 30 * 86400, 700, 300)}), conversation("empty", {})});
    EXPECT_EQ(snapshot.totals7d, TokenTotals{});
    EXPECT_FALSE(snapshot.isActivelyRunning);
    ASSERT_EQ(snapshot.recentConversations.size(), 1u);
    EXPECT_EQ(snapshot.recentConversations[0].id, "old");
    EXPECT_EQ(snapshot.recentConversations[0].totalActualTokens, 1000);
    EXPECT_EQ(snapshot.recentConversations[0].lastActiveAt, now - 30 * 86400);
}

// A conversation with no step near any period is taken from its step list's summary instead of
// step by step; what its digest says must not change, whatever the steps hold.
TEST_F(QuotaCalculatorTest, ConversationsFarFromEveryPeriodGiveWhatTheirStepsSay) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Instant old = now - 30 * 86400;
    const Instant ahead = now + 365 * 86400;  // far in the future, as a broken clock writes
    struct Case {
        const char* what;
        std::vector<StepUsage> steps;
        // Zero means no folded sum; any other value becomes a folded block of one step holding
        // that many actual tokens.
        int64_t foldedActual = 0;
    };
    // In "negative counts after a folded sum", 10 plus max saturates to max, and -20 then gives
    // max - 20. Adding the steps first would give max - 10, so the digest must keep the
    // folded-first order.
    const std::vector<Case> cases = {
        {"plain", {step(old, 700, 300), step(old + 60, 5, 5)}},
        {"ahead", {step(ahead, 1, 2), step(ahead + 10, 3, 4)}},
        {"negative counts", {step(old, -100, 0), step(old + 1, max, 0), step(old + 2, 50, 0)}},
        {"saturating", {step(old, max, 0), step(old + 1, -10, 0)}},
        {"after a negative folded sum", {step(old, max - 5, 0), step(old + 1, 3, 0)}, -10},
        {"after a saturated folded sum", {step(old, -3, 0)}, max},
        {"negative counts after a folded sum", {step(old, max, 0), step(old + 1, -20, 0)}, 10},
        {"saturating after a negative folded sum", {step(old, max, 0), step(old + 1, 5, 0)}, -10},
        {"not-a-number instants", {step(Instant{nan}, 1, 1), step(old, 2, 2), step(Instant{nan}, 3, 3)}},
        {"infinite instants", {step(Instant{-inf}, 1, 0), step(old, 2, 0), step(Instant{inf}, 4, 0)}},
        {"only not-a-number", {step(Instant{nan}, 1, 1)}},
    };
    for (const Case& c : cases) {
        ConversationRecord record = conversation("c", c.steps, old - 86400);
        record.foldedSteps.count = c.foldedActual != 0 ? 1 : 0;
        record.foldedSteps.actualTokens = c.foldedActual;
        // Line order: the folded sum first, then each step; a later instant only when strictly later.
        int64_t total = c.foldedActual;
        // Starts at -inf so that any finite instant replaces it. std::max keeps the current value
        // when the step's instant is NaN, so NaN instants never become the latest.
        double latest = -inf;
        for (const StepUsage& s : c.steps) {
            total = saturatingAdd(total, s.actualTokens());
            latest = std::max(latest, s.timestamp.secondsSinceReferenceDate);
        }
        const QuotaSnapshot snapshot = compute({record});
        ASSERT_EQ(snapshot.recentConversations.size(), 1u) << c.what;
        EXPECT_EQ(snapshot.recentConversations[0].totalActualTokens, total) << c.what;
        // lastModifiedAt, a day before the old steps, wins only when latest stays at -inf, as in
        // the case with only a NaN instant.
        const Instant lastActive =
            latest > record.lastModifiedAt.secondsSinceReferenceDate ? Instant{latest} : record.lastModifiedAt;
        EXPECT_EQ(snapshot.recentConversations[0].lastActiveAt, lastActive) << c.what;
        // None of these steps lands in the week: the old ones are 30 days back, the ahead ones are
        // far past the five-second tolerance, and NaN or infinite instants are outside it.
        EXPECT_EQ(snapshot.totals7d, TokenTotals{}) << c.what;
        // Activity follows the latest instant alone, so the far-ahead and +inf cases count as
        // active although nothing lies in any period.
        EXPECT_EQ(snapshot.isActivelyRunning, latest >= (now - 90).secondsSinceReferenceDate) << c.what;
    }
}

}  // namespace
}  // namespace halvorn
