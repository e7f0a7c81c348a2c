#include "quota/QuotaTracker.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"
#include "quota/QuotaCalculator.h"

namespace halvorn {
namespace {

using testing::at;
using testing::conversation;
using testing::step;

// Drives the tracker through random changes of a few records and random moves of the clock, and
// checks after every one that it gives what the one-shot computation gives.
class QuotaTrackerTest : public ::testing::Test {
protected:
    // Mostly within the last hours, some over the week and older, a few ahead of the clock.
    Instant randomInstant() {
        const double roll = unit(random);
        if (roll < 0.6) return now - unit(random) * 6 * 3600;
        if (roll < 0.9) return now - unit(random) * 9 * 86400;
        if (roll < 0.97) return now + unit(random) * 20;
        return Instant{std::numeric_limits<double>::quiet_NaN()};
    }

    StepUsage randomStep() {
        const bool negative = unit(random) < negativeShare;
        return step(randomInstant(), static_cast<int64_t>(unit(random) * 50000) * (negative ? -1 : 1),
                    static_cast<int64_t>(unit(random) * 5000), static_cast<int64_t>(unit(random) * 80000));
    }

    ConversationRecord randomRecord() {
        std::vector<StepUsage> steps;
        const int count = static_cast<int>(unit(random) * 12);
        for (int i = 0; i < count; ++i) steps.push_back(randomStep());
        ConversationRecord record = conversation("c" + std::to_string(nextId++), std::move(steps), randomInstant());
        if (unit(random) < 0.2) {
            // Steps folded away long ago.
            record.foldedSteps.keepsSlotSums = false;
            record.foldedSteps.add(step(now - 20 * 86400, 700, 300));
        }
        return record;
    }

    // One change to the records, told to the tracker as the store tells it.
    void change(QuotaTracker& tracker) {
        const double roll = unit(random);
        if (records.empty() || roll < 0.1) {
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(pick(records.size() + 1)), randomRecord());
            tracker.recordsReplaced();
        } else if (roll < 0.15) {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(pick(records.size())));
            tracker.recordsReplaced();
        } else if (roll < 0.7) {
            // Appended to, through a copy of the list, as the scanner's lists change.
            const size_t place = pick(records.size());
            StepList steps = records[place].steps;
            const int count = 1 + static_cast<int>(unit(random) * 3);
            for (int i = 0; i < count; ++i) steps.push_back(step(now - unit(random) * 30, 1200, 300, 9000));
            records[place].steps = steps;
            records[place].lastModifiedAt = now;
            tracker.recordsChanged({place});
        } else if (roll < 0.85) {
            const size_t place = pick(records.size());
            records[place] = randomRecord();
            tracker.recordsChanged({place});
        } else {
            // Nothing told: the records stay as they are.
        }
    }

    void moveClock() {
        const double roll = unit(random);
        if (roll < 0.6) {
            now = now + unit(random) * 120;
        } else if (roll < 0.9) {
            now = now + unit(random) * 4 * 3600;
        } else if (roll < 0.97) {
            now = now + 86400 + unit(random) * 3600;
        } else {
            now = now - unit(random) * 3600;  // the clock set back
        }
    }

    size_t pick(size_t count) { return std::min(count - 1, static_cast<size_t>(unit(random) * count)); }

    void runRounds(int rounds) {
        QuotaTracker tracker;
        QuotaSettings settings;
        for (int round = 0; round < rounds; ++round) {
            change(tracker);
            if (unit(random) < 0.5) moveClock();
            if (unit(random) < 0.05) {
                settings.syncedRemainingPercent = 40;
                settings.syncTimestamp = now - unit(random) * 3 * 3600;
            }
            const QuotaSnapshot expected = QuotaCalculator::computeSnapshot(records, settings, now);
            ASSERT_EQ(tracker.snapshot(records, settings, now), expected)
                << "round " << round << ", now " << now.secondsSinceReferenceDate;
        }
    }

    std::mt19937_64 random{20261214};
    std::uniform_real_distribution<double> unit{0.0, 1.0};
    std::vector<ConversationRecord> records;
    // Days that change the clocks in both directions, and midnights, are passed on the way.
    testing::ScopedTimeZone zone{"Europe/Berlin"};
    Instant now = at("2026-03-27T20:00:00Z");
    double negativeShare = 0;
    int nextId = 0;
};

TEST_F(QuotaTrackerTest, GivesWhatTheOneShotComputationGivesThroughChangesAndClockMoves) {
    for (int i = 0; i < 40; ++i) records.push_back(randomRecord());
    runRounds(1500);
    now = at("2026-10-24T22:30:00Z");
    runRounds(500);
}

TEST_F(QuotaTrackerTest, GivesTheSameWithNegativeCountsAmongTheSteps) {
    negativeShare = 0.05;
    for (int i = 0; i < 20; ++i) records.push_back(randomRecord());
    runRounds(600);
}

TEST_F(QuotaTrackerTest, HugeCountsSaturateAsOneByOne) {
    const int64_t max = std::numeric_limits<int64_t>::max();
    QuotaTracker tracker;
    // Today's but before the window: summed exactly apart from the window's steps, then held at
    // the limit as adding them one by one holds them.
    records = {conversation("a", {step(now - 8 * 3600, max / 2, max / 2), step(now - 60, max / 2)}),
               conversation("b", {step(now - 7 * 3600, max / 2, 0, max), step(now - 30, 5, 5, max)})};
    ASSERT_EQ(tracker.snapshot(records, {}, now), QuotaCalculator::computeSnapshot(records, {}, now));
    records[1] = conversation("b", {step(now - 7 * 3600, 1, 1)});
    tracker.recordsChanged({1});
    ASSERT_EQ(tracker.snapshot(records, {}, now), QuotaCalculator::computeSnapshot(records, {}, now));
    // With a negative count the order of adding matters once a sum is held: max, max, -max gives
    // 0 one by one, but max when the earlier steps' exact sum (0) is added last.
    records[1] = conversation("b", {step(now - 7 * 3600, -max)});
    tracker.recordsChanged({1});
    records[0] = conversation("a", {step(now - 8 * 3600, max), step(now - 60, max)});
    tracker.recordsChanged({0});
    const QuotaSnapshot expected = QuotaCalculator::computeSnapshot(records, {}, now);
    ASSERT_EQ(expected.totalsToday.inputTokens, 0);
    ASSERT_EQ(tracker.snapshot(records, {}, now), expected);
}

}  // namespace
}  // namespace halvorn
