/*
 * Checks the activity series a snapshot carries: fifteen 20-minute buckets across the 5-hour
 * window ending now, twenty-four hourly buckets of the local day, and seven day buckets ending
 * today, each with step counts and actual tokens. Every test fixes the local zone with
 * ScopedTimeZone. Each one computes a snapshot from a single conversation through
 * QuotaCalculator::computeSnapshot with default settings. It then compares bucket bounds, labels
 * and counts, including on days whose clocks change.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"
#include "quota/QuotaCalculator.h"

namespace halvorn {
namespace {

using testing::at;
using testing::conversation;
using testing::ScopedTimeZone;
using testing::step;

// Wraps the steps in one conversation named a, so each test only chooses the instants and tokens.
QuotaSnapshot computeAt(Instant now, std::vector<StepUsage> steps) {
    return QuotaCalculator::computeSnapshot({conversation("a", std::move(steps))}, QuotaSettings{}, now);
}

// Projects the step counts so a whole series can be compared in one assertion.
std::vector<int64_t> stepCounts(const std::vector<TimeBucket>& buckets) {
    std::vector<int64_t> counts;
    for (const TimeBucket& bucket : buckets) counts.push_back(bucket.stepCount);
    return counts;
}

std::vector<std::string> labels(const std::vector<TimeBucket>& buckets) {
    std::vector<std::string> result;
    for (const TimeBucket& bucket : buckets) result.push_back(bucket.label);
    return result;
}

// Bucket i of `counts` holds n steps for every {i, n}; the others none.
std::vector<int64_t> countsWith(size_t size, std::initializer_list<std::pair<size_t, int64_t>> filled) {
    std::vector<int64_t> counts(size, 0);
    for (const auto& [index, count] : filled) counts[index] = count;
    return counts;
}

// With no steps every series is still complete. 18000 seconds split into 15 buckets gives 1200
// seconds each, so bucket 0 runs from now-18000 to now-16800 and is labelled with its local start,
// 07:10. Hourly buckets start at local midnight every 3600 seconds, and the week starts six local
// midnights back and ends at the next midnight.
TEST(ActivitySeriesTest, EmptySeriesAreComplete) {
    const ScopedTimeZone zone("UTC");
    const Instant now = at("2025-03-12T12:10:30Z");  // a Wednesday
    const QuotaSnapshot snapshot = computeAt(now, {});

    ASSERT_EQ(snapshot.buckets5h.size(), 15u);
    EXPECT_EQ(snapshot.buckets5h[0], (TimeBucket{0, "07:10", now - 18000, now - 16800, 0, 0}));
    EXPECT_EQ(snapshot.buckets5h[1].label, "07:30");
    EXPECT_EQ(snapshot.buckets5h[14].id, 14);
    EXPECT_EQ(snapshot.buckets5h[14].endDate, now);

    ASSERT_EQ(snapshot.bucketsToday.size(), 24u);
    const Instant midnight = at("2025-03-12T00:00:00Z");
    for (size_t i = 0; i < 24; ++i) {
        char label[8];
        std::snprintf(label, sizeof label, "%02zu:00", i);
        const Instant start = midnight + 3600.0 * static_cast<double>(i);
        EXPECT_EQ(snapshot.bucketsToday[i], (TimeBucket{static_cast<int64_t>(i), label, start, start + 3600, 0, 0}));
    }

    ASSERT_EQ(snapshot.buckets7d.size(), 7u);
    EXPECT_EQ(labels(snapshot.buckets7d), (std::vector<std::string>{"四", "五", "六", "日", "一", "二", "今"}));
    EXPECT_EQ(snapshot.buckets7d[0].startDate, at("2025-03-06T00:00:00Z"));
    EXPECT_EQ(snapshot.buckets7d[6].startDate, midnight);
    EXPECT_EQ(snapshot.buckets7d[6].endDate, at("2025-03-13T00:00:00Z"));
}

TEST(ActivitySeriesTest, FiveHourSlicesCountFromWindowStart) {
    const ScopedTimeZone zone("UTC");
    const Instant now = at("2025-03-12T12:00:00Z");
    const Instant windowStart = now - 18000;
    // windowStart and windowStart+1199 fall into bucket 0 (1+2=3 tokens), while +1200 opens bucket
    // 1. now-1 and now+3 both land in bucket 14 (8+16=24), so a step a few seconds in the future
    // is kept.
    const QuotaSnapshot snapshot = computeAt(now, {step(windowStart, 1), step(windowStart + 1199, 2),
                                                   step(windowStart + 1200, 4), step(now - 1, 8), step(now + 3, 16)});
    EXPECT_EQ(stepCounts(snapshot.buckets5h), countsWith(15, {{0, 2}, {1, 1}, {14, 2}}));
    EXPECT_EQ(snapshot.buckets5h[0].actualTokens, 3);
    EXPECT_EQ(snapshot.buckets5h[14].actualTokens, 24);
}

// Midnight and the last second of today are counted, and so is the midnight six days back in week
// bucket 0. One second before that midnight falls outside the week.
TEST(ActivitySeriesTest, DayEdges) {
    const ScopedTimeZone zone("Europe/Berlin");
    const Instant now = at("2025-03-12T23:59:59+01:00");
    const QuotaSnapshot snapshot = computeAt(now, {
                                                      step(at("2025-03-12T00:00:00+01:00"), 1),
                                                      step(at("2025-03-12T23:59:59+01:00"), 2),
                                                      step(at("2025-03-06T00:00:00+01:00"), 4),
                                                      step(at("2025-03-05T23:59:59+01:00"), 8),
                                                      // Within the future tolerance, yet tomorrow.
                                                      step(at("2025-03-13T00:00:03+01:00"), 16),
                                                  });
    // Tomorrow's first seconds read hour 0 and have no day in the week.
    EXPECT_EQ(stepCounts(snapshot.bucketsToday), countsWith(24, {{0, 2}, {23, 1}}));
    // Hour 0 sums today's midnight step and tomorrow's, 1+16=17 tokens.
    EXPECT_EQ(snapshot.bucketsToday[0].actualTokens, 17);
    EXPECT_EQ(stepCounts(snapshot.buckets7d), countsWith(7, {{0, 1}, {6, 2}}));
    // The 7-day total counts four steps, tomorrow's included, although the week buckets hold only
    // three.
    EXPECT_EQ(snapshot.totals7d.stepCount, 4);
    EXPECT_EQ(snapshot.buckets7d[6].label, "今");
}

// One clock-change day: the current instant, its local midnight, the step timestamps, and the
// expected non-zero counts per hour bucket.
struct DaylightSavingCase {
    const char* name;
    const char* now;
    const char* midnight;
    std::vector<const char*> steps;
    std::vector<std::pair<size_t, int64_t>> todayCounts;
};

// Makes gtest print the case's name instead of its raw bytes.
void PrintTo(const DaylightSavingCase& c, std::ostream* out) { *out << c.name; }

class DaylightSavingDayTest : public ::testing::TestWithParam<DaylightSavingCase> {};

// Bucket i starts i absolute hours after midnight, while a step goes by its clock hour.
TEST_P(DaylightSavingDayTest, KeepsTwentyFourHourBuckets) {
    const ScopedTimeZone zone("America/New_York");
    const DaylightSavingCase& c = GetParam();
    std::vector<StepUsage> steps;
    // Every step carries one token, so only the counts are asserted.
    for (const char* timestamp : c.steps) steps.push_back(step(at(timestamp), 1));
    const QuotaSnapshot snapshot = computeAt(at(c.now), steps);

    ASSERT_EQ(snapshot.bucketsToday.size(), 24u);
    const Instant midnight = at(c.midnight);
    for (size_t i = 0; i < 24; ++i) {
        // Even on a 23- or 25-hour day, bucket bounds stay at exact 3600-second offsets from
        // midnight.
        EXPECT_EQ(snapshot.bucketsToday[i].startDate, midnight + 3600.0 * static_cast<double>(i)) << i;
        EXPECT_EQ(snapshot.bucketsToday[i].endDate, midnight + 3600.0 * static_cast<double>(i + 1)) << i;
    }
    std::vector<int64_t> expected(24, 0);
    for (const auto& [index, count] : c.todayCounts) expected[index] = count;
    EXPECT_EQ(stepCounts(snapshot.bucketsToday), expected);
    // The week's last bucket starts at the same local midnight as the hourly series.
    EXPECT_EQ(snapshot.buckets7d[6].startDate, midnight);
}

INSTANTIATE_TEST_SUITE_P(NewYork, DaylightSavingDayTest,
                         ::testing::Values(
                             // 02:00 EST jumps to 03:00 EDT: hour 2 never happens.
                             DaylightSavingCase{"SpringForward",
                                                "2025-03-09T23:30:00-04:00",
                                                "2025-03-09T00:00:00-05:00",
                                                {"2025-03-09T01:59:59-05:00", "2025-03-09T03:00:00-04:00",
                                                 "2025-03-09T03:30:00-04:00", "2025-03-09T23:10:00-04:00"},
                                                {{1, 1}, {3, 2}, {23, 1}}},
                             // 02:00 EDT falls back to 01:00 EST: both passes through 01:xx are hour 1.
                             DaylightSavingCase{
                                 "FallBack",
                                 "2025-11-02T23:30:00-05:00",
                                 "2025-11-02T00:00:00-04:00",
                                 {"2025-11-02T00:30:00-04:00", "2025-11-02T01:15:00-04:00", "2025-11-02T01:45:00-05:00",
                                  "2025-11-02T02:00:00-05:00", "2025-11-02T23:10:00-05:00"},
                                 {{0, 1}, {1, 2}, {2, 1}, {23, 1}}}),
                         [](const auto& info) { return info.param.name; });

// Week buckets are bounded by local midnights, so bucket 3 spans a 23-hour day. That day's 23:30
// step stays in bucket 3, and the following midnight opens bucket 4. The labels are the same as on
// an ordinary week.
TEST(ActivitySeriesTest, WeekDaysAreLocalMidnightsAcrossAClockChange) {
    const ScopedTimeZone zone("America/New_York");
    const QuotaSnapshot snapshot =
        computeAt(at("2025-03-12T12:00:00-04:00"),
                  {step(at("2025-03-09T23:30:00-04:00"), 1), step(at("2025-03-10T00:00:00-04:00"), 1),
                   step(at("2025-03-06T00:00:00-05:00"), 1)});
    EXPECT_EQ(snapshot.buckets7d[0].startDate, at("2025-03-06T00:00:00-05:00"));
    EXPECT_EQ(snapshot.buckets7d[3].startDate, at("2025-03-09T00:00:00-05:00"));
    EXPECT_EQ(snapshot.buckets7d[3].endDate, at("2025-03-10T00:00:00-04:00"));
    EXPECT_EQ(snapshot.buckets7d[4].startDate, at("2025-03-10T00:00:00-04:00"));
    EXPECT_EQ(stepCounts(snapshot.buckets7d), countsWith(7, {{0, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(labels(snapshot.buckets7d), (std::vector<std::string>{"四", "五", "六", "日", "一", "二", "今"}));
}

}  // namespace
}  // namespace halvorn
