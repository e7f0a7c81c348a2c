#include "model/FoldedSteps.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"
#include "json/RecordJson.h"
#include "quota/LocalCalendar.h"
#include "quota/QuotaCalculator.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn {
namespace {

// The sums a snapshot reads, without the sums per slot the reports read.
FoldedSteps withoutSlots(FoldedSteps folded) {
    folded.perSlot.clear();
    return folded;
}

using testing::at;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t maxTokens = std::numeric_limits<int64_t>::max();

StepUsage stepAt(double seconds, int64_t input, int64_t output = 0, int64_t cacheRead = 0) {
    static int64_t nextIndex = 0;
    return StepUsage{nextIndex++, Instant{seconds}, input, cacheRead, output, "Auto"};
}

std::vector<ConversationRecord> folded(std::vector<ConversationRecord> records, Instant horizon, int64_t& count) {
    for (ConversationRecord& record : records) count += foldStepsBefore(horizon, record.steps, record.foldedSteps);
    return records;
}

// The snapshot as bits: equal doubles of different sign or NaN payload print differently.
std::string bitsOf(const QuotaSnapshot& snapshot) {
    const auto json = toJson(snapshot, InstantForm::secondsSinceReferenceDate);
    return json ? json->dump() : "unencodable";
}

struct FoldCase {
    const char* zone;
    const char* now;  // with its offset
};

class FoldedSnapshotTest : public ::testing::TestWithParam<FoldCase> {};

// Records whose steps sit around every bound of the periods and the horizons tried, in and out of
// line order, with sums that saturate and timestamps that are not numbers or far out.
std::vector<ConversationRecord> recordsAround(Instant now, Instant weekStart, Instant todayStart) {
    const double n = now.secondsSinceReferenceDate;
    const double w = weekStart.secondsSinceReferenceDate;
    const double d = todayStart.secondsSinceReferenceDate;
    const double h = TranscriptScanner::foldHorizon(now).secondsSinceReferenceDate;
    const double lastModified = n - 40 * 86400.0;
    auto record = [&](std::string id, std::vector<StepUsage> steps, double modified) {
        return testing::conversation(std::move(id), std::move(steps), Instant{modified});
    };
    return {
        record(
            "ordered",
            {stepAt(w - 30 * 86400, 100, 10, 1000), stepAt(h - 0.001, 7, 3), stepAt(h, 5), stepAt(h + 0.001, 4, 4),
             stepAt(w - 0.001, 9, 1), stepAt(w, 11, 2, 5), stepAt(d - 1, 13), stepAt(d, 17, 3), stepAt(n - 18000, 19),
             stepAt(n - 300, 23, 1), stepAt(n - 90, 29), stepAt(n + 5, 31), stepAt(n + 6, 37)},
            lastModified),
        // A recent step first: the old ones after it stay as they are.
        record("recent first", {stepAt(n - 60, 41), stepAt(w - 86400, 43, 1), stepAt(w - 2 * 86400, 47)}, lastModified),
        // Nothing left after folding; the modification instant is later than every step.
        record("all old", {stepAt(w - 20 * 86400, 53), stepAt(w - 25 * 86400, 59, 2)}, w - 10 * 86400.0),
        record("all old, tie", {stepAt(w - 25 * 86400, 61), stepAt(w - 20 * 86400, 67)}, lastModified),
        // Saturation makes the sum depend on its order: max, then +1 held at max, then -5.
        record("saturating",
               {stepAt(w - 9 * 86400, maxTokens, maxTokens, maxTokens), stepAt(w - 9 * 86400, 1),
                stepAt(w - 8 * 86400, -5), stepAt(n - 100, -3, 0, maxTokens)},
               lastModified),
        record("not a number", {stepAt(w - 9 * 86400, 71), stepAt(nan, 73), stepAt(w - 9 * 86400, 79)}, lastModified),
        record("not a number first", {stepAt(nan, 83), stepAt(w - 9 * 86400, 89)}, lastModified),
        record("far out",
               {stepAt(-infinity, 97), stepAt(-1e300, 101), stepAt(w - 86400, 103), stepAt(1e300, 107),
                stepAt(infinity, 109)},
               lastModified),
        record("empty", {}, lastModified),
    };
}

TEST_P(FoldedSnapshotTest, FoldedRecordsGiveTheSameSnapshotBitForBit) {
    const testing::ScopedTimeZone zone(GetParam().zone);
    const Instant now = at(GetParam().now);
    const Instant todayStart = *LocalCalendar::startOfDay(now);
    const Instant weekStart = *LocalCalendar::addingDays(-6, todayStart);
    // The margin the scanner's callers use keeps every folded step out of the week.
    ASSERT_LT(TranscriptScanner::foldHorizon(now), weekStart);
    const std::vector<ConversationRecord> records = recordsAround(now, weekStart, todayStart);

    QuotaSettings calibrated;
    calibrated.syncedRemainingPercent = 40;
    calibrated.syncTimestamp = now - 3600;
    const struct {
        const char* what;
        Instant horizon;
        bool folds;
    } horizons[] = {
        {"-infinity", Instant{-infinity}, false},
        {"before every step", Instant{-1e301}, true},  // only the step at -infinity
        {"a day before the week", weekStart - 86400, true},
        {"the scanner's margin", TranscriptScanner::foldHorizon(now), true},
        {"just before the week", weekStart - 0.001, true},
        {"the week start", weekStart, true},
    };
    for (const auto& horizon : horizons) {
        int64_t count = 0;
        const std::vector<ConversationRecord> foldedRecords = folded(records, horizon.horizon, count);
        EXPECT_EQ(count > 0, horizon.folds) << horizon.what;
        // Later instants too: a record folded at one scan is computed again as time passes.
        for (const double later : {0.0, 1.0, 3600.0, 3 * 86400.0, 40 * 86400.0}) {
            for (const QuotaSettings& settings : {QuotaSettings{}, calibrated}) {
                const QuotaSnapshot expected = QuotaCalculator::computeSnapshot(records, settings, now + later);
                const QuotaSnapshot actual = QuotaCalculator::computeSnapshot(foldedRecords, settings, now + later);
                EXPECT_TRUE(actual == expected) << horizon.what << ", " << later << " s later";
                EXPECT_EQ(bitsOf(actual), bitsOf(expected)) << horizon.what << ", " << later << " s later";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FoldedSnapshotTest,
                         ::testing::Values(FoldCase{"UTC", "2025-03-12T12:00:00Z"},
                                           FoldCase{"UTC", "2025-03-12T00:00:00Z"},
                                           // Weeks across both daylight-saving changes, late and
                                           // early on the day.
                                           FoldCase{"Europe/Berlin", "2025-03-31T00:30:00+02:00"},
                                           FoldCase{"Europe/Berlin", "2025-03-31T23:59:00+02:00"},
                                           FoldCase{"Europe/Berlin", "2025-10-26T23:30:00+01:00"},
                                           FoldCase{"Europe/Berlin", "2025-11-01T23:59:59+01:00"},
                                           FoldCase{"Pacific/Kiritimati", "2025-06-01T23:59:59+14:00"}));

TEST(FoldedStepsTest, FoldsOnlyTheLeadingRunAndKeepsItsSums) {
    const struct {
        const char* what;
        std::vector<StepUsage> steps;
        double horizon;
        size_t folded;
        FoldedSteps sums;
    } cases[] = {
        {"nothing older", {stepAt(10, 1), stepAt(20, 2)}, 5, 0, FoldedSteps{}},
        {"a newer step stops the run",
         {stepAt(1, 1, 1), stepAt(9, 2), stepAt(2, 4)},
         5,
         1,
         {1, 2, Instant{1}, Instant{1}}},
        {"the horizon itself is kept", {stepAt(3, 1), stepAt(5, 2)}, 5, 1, {1, 1, Instant{3}, Instant{3}}},
        {"out of order within the run", {stepAt(4, 1), stepAt(2, 2)}, 5, 2, {2, 3, Instant{4}, Instant{2}}},
        {"not a number stops the run",
         {stepAt(1, 1), stepAt(nan, 2), stepAt(1, 4)},
         5,
         1,
         {1, 1, Instant{1}, Instant{1}}},
        {"all of them", {stepAt(-infinity, maxTokens), stepAt(1, 1)}, 5, 2, {2, maxTokens, Instant{1}, Instant{1}}},
        {"a horizon of -infinity folds nothing", {stepAt(-infinity, 1)}, -infinity, 0, FoldedSteps{}},
    };
    for (const auto& c : cases) {
        StepList steps(c.steps);
        const StepList shared = steps;  // a record handed out before folding keeps its steps
        FoldedSteps sums;
        EXPECT_EQ(foldStepsBefore(Instant{c.horizon}, steps, sums), c.folded) << c.what;
        EXPECT_EQ(withoutSlots(sums), c.sums) << c.what;
        // Every folded step that a calendar can place is in a slot too.
        int64_t placed = 0, inSlots = 0;
        for (size_t k = 0; k < c.folded; ++k) placed += std::isfinite(c.steps[k].timestamp.secondsSinceReferenceDate);
        for (const UsageSlot& slot : sums.perSlot) inSlots += slot.steps;
        EXPECT_EQ(inSlots, placed) << c.what;
        std::vector<int64_t> kept, expected;  // by index: a step stamped NaN equals no step
        for (const StepUsage& step : steps) kept.push_back(step.stepIndex);
        for (size_t k = c.folded; k < c.steps.size(); ++k) expected.push_back(c.steps[k].stepIndex);
        EXPECT_EQ(kept, expected) << c.what;
        EXPECT_EQ(shared.size(), c.steps.size()) << c.what;
    }
}

TEST(FoldedStepsTest, FoldingAgainContinuesTheSums) {
    const std::vector<StepUsage> all = {stepAt(1, maxTokens), stepAt(2, 1), stepAt(3, -5), stepAt(4, 7)};
    StepList steps(all);
    FoldedSteps sums;
    foldStepsBefore(Instant{2.5}, steps, sums);
    foldStepsBefore(Instant{3.5}, steps, sums);
    EXPECT_EQ(withoutSlots(sums), (FoldedSteps{3, maxTokens - 5, Instant{3}, Instant{3}}));
    ASSERT_EQ(sums.perSlot.size(), 1u);  // all within the first five minutes of 2001
    EXPECT_EQ(sums.perSlot[0].steps, 3);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], all[3]);
}

}  // namespace
}  // namespace halvorn
