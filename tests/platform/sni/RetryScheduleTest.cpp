/*
 * Checks RetrySchedule, whose next() returns successive waits that start at a first value and
 * double up to a longest one, with last(), reset() and settleTime() read around it. waits()
 * collects a given number of successive results, so each case compares a whole sequence at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sni/RetrySchedule.h"

namespace halvorn {
namespace {

using std::chrono::milliseconds;

std::vector<long> waits(RetrySchedule& schedule, int count) {
    std::vector<long> result;
    // Each call advances the schedule by one wait.
    for (int i = 0; i < count; ++i) result.push_back(static_cast<long>(schedule.next().count()));
    return result;
}

TEST(RetryScheduleTest, DoublesUpToTheLongestAndStaysThere) {
    const struct {
        milliseconds first;
        milliseconds longest;
        std::vector<long> expected;
    } cases[] = {
        {milliseconds(1000), milliseconds(60000), {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}},
        {milliseconds(100), milliseconds(400), {100, 200, 400, 400}},
        {milliseconds(300), milliseconds(100), {300, 300}},  // a longest below the first is the first
        {milliseconds(0), milliseconds(4), {1, 2, 4, 4}},    // never a busy loop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.count());
        RetrySchedule schedule(c.first, c.longest);
        EXPECT_EQ(waits(schedule, static_cast<int>(c.expected.size())), c.expected);
    }
    // Near the top of the range the doubling saturates instead of wrapping to a negative wait.
    RetrySchedule huge(milliseconds::max() / 2 + milliseconds(1), milliseconds::max());
    huge.next();
    EXPECT_EQ(huge.next(), milliseconds::max());
}

TEST(RetryScheduleTest, ResetStartsAgainFromTheFirstWait) {
    RetrySchedule schedule;
    // The default schedule starts at 1000 ms, and last() reports that before any next().
    EXPECT_EQ(schedule.last(), milliseconds(1000)) << "before any wait";
    waits(schedule, 4);
    // Four waits, 1000, 2000, 4000 and 8000, leave last() at the most recent one.
    EXPECT_EQ(schedule.last(), milliseconds(8000));
    schedule.reset();
    EXPECT_EQ(schedule, RetrySchedule()) << "as new";
    EXPECT_EQ(waits(schedule, 2), (std::vector<long>{1000, 2000}));
    // settleTime is the default longest wait, 60000 ms, unchanged by the reset.
    EXPECT_EQ(schedule.settleTime(), milliseconds(60000)) << "held for the longest wait";
}

}  // namespace
}  // namespace halvorn
