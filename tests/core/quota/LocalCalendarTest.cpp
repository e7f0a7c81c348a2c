/*
 * Tests the LocalCalendar helpers under a zone fixed by ScopedTimeZone: start of the local day,
 * adding calendar days while keeping the clock time, adding absolute hours, and reading the hour,
 * weekday, HH:MM text and UTC offset. It also covers whole days between two instants, and checks
 * that each helper returns nothing for instants it cannot place. LocalClockHours, an hour lookup
 * built for one range, is checked minute by minute against LocalCalendar::hour.
 */
#include "quota/LocalCalendar.h"

#include <cmath>

#include <gtest/gtest.h>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"
#include "quota/LocalClockHours.h"

namespace halvorn {
namespace {

using testing::at;
using testing::ScopedTimeZone;

struct StartOfDayCase {
    const char* zone;
    const char* instant;
    const char* expectedStart;
};

// Prints zone and instant so a failing parameter can be identified.
void PrintTo(const StartOfDayCase& c, std::ostream* out) { *out << c.zone << " " << c.instant; }

class StartOfDayTest : public ::testing::TestWithParam<StartOfDayCase> {};

// Fractional seconds are dropped. On a fall-back day the result keeps the earlier offset, and
// where midnight never exists the day starts at the first existing instant.
TEST_P(StartOfDayTest, FindsTheFirstInstantOfTheLocalDay) {
    const ScopedTimeZone zone(GetParam().zone);
    EXPECT_EQ(LocalCalendar::startOfDay(at(GetParam().instant)), at(GetParam().expectedStart));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, StartOfDayTest,
    ::testing::Values(StartOfDayCase{"UTC", "2025-03-12T10:11:12.75Z", "2025-03-12T00:00:00Z"},
                      StartOfDayCase{"America/New_York", "2025-03-09T23:00:00-04:00", "2025-03-09T00:00:00-05:00"},
                      StartOfDayCase{"America/New_York", "2025-11-02T01:30:00-05:00", "2025-11-02T00:00:00-04:00"},
                      StartOfDayCase{"Asia/Kolkata", "2025-06-01T00:10:00Z", "2025-06-01T00:00:00+05:30"},
                      // Chile skips from 00:00 straight to 01:00 when summer time starts.
                      StartOfDayCase{"America/Santiago", "2024-09-08T12:00:00-03:00", "2024-09-08T01:00:00-03:00"}));

struct AddingDaysCase {
    const char* zone;
    const char* instant;
    int64_t days;
    const char* expected;
};

void PrintTo(const AddingDaysCase& c, std::ostream* out) { *out << c.zone << " " << c.instant << " + " << c.days; }

class AddingDaysTest : public ::testing::TestWithParam<AddingDaysCase> {};

// A skipped clock time moves forward by the gap, so 02:30 becomes 03:30 EDT. A repeated time takes
// its first, earlier-offset pass, and a missing Santiago midnight becomes 01:00. Adding days in
// UTC also crosses a leap day.
TEST_P(AddingDaysTest, KeepsTheLocalClockTime) {
    const ScopedTimeZone zone(GetParam().zone);
    EXPECT_EQ(LocalCalendar::addingDays(GetParam().days, at(GetParam().instant)), at(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, AddingDaysTest,
    ::testing::Values(
        // Midnights stay midnights across both changes.
        AddingDaysCase{"America/New_York", "2025-03-12T00:00:00-04:00", -6, "2025-03-06T00:00:00-05:00"},
        AddingDaysCase{"America/New_York", "2025-11-05T00:00:00-05:00", -6, "2025-10-30T00:00:00-04:00"},
        AddingDaysCase{"America/New_York", "2025-03-08T00:00:00-05:00", 1, "2025-03-09T00:00:00-05:00"},
        AddingDaysCase{"UTC", "2024-02-28T08:00:00.5Z", 2, "2024-03-01T08:00:00.5Z"},
        AddingDaysCase{"UTC", "2025-01-01T00:00:00Z", -1, "2024-12-31T00:00:00Z"},
        // A skipped clock time moves forward by the skip; a repeated one takes its first pass.
        AddingDaysCase{"America/New_York", "2025-03-08T02:30:00-05:00", 1, "2025-03-09T03:30:00-04:00"},
        AddingDaysCase{"America/New_York", "2025-11-01T01:30:00-04:00", 1, "2025-11-02T01:30:00-04:00"},
        AddingDaysCase{"America/Santiago", "2024-09-07T00:00:00-04:00", 1, "2024-09-08T01:00:00-03:00"}));

// Hours are 3600-second steps, so three hours after midnight on a spring-forward day read 04:00 on
// the clock.
TEST(LocalCalendarTest, HoursAreAbsolute) {
    const ScopedTimeZone zone("America/New_York");
    EXPECT_EQ(LocalCalendar::addingHours(3, at("2025-03-09T00:00:00-05:00")), at("2025-03-09T04:00:00-04:00"));
    EXPECT_EQ(LocalCalendar::addingHours(-2, at("2025-11-02T02:00:00-05:00")), at("2025-11-02T01:00:00-04:00"));
}

// Weekdays number Sunday as 1, Wednesday as 4 and Saturday as 7, and 19800 seconds is the +05:30
// offset.
TEST(LocalCalendarTest, ComponentsAndFormatting) {
    const ScopedTimeZone zone("Asia/Kolkata");
    const Instant instant = at("2025-03-12T04:10:59Z");  // 09:40:59 local, a Wednesday
    EXPECT_EQ(LocalCalendar::hour(instant), 9);
    EXPECT_EQ(LocalCalendar::weekday(instant), 4);
    EXPECT_EQ(LocalCalendar::weekday(at("2025-03-09T12:00:00+05:30")), 1);
    EXPECT_EQ(LocalCalendar::weekday(at("2025-03-15T12:00:00+05:30")), 7);
    EXPECT_EQ(LocalCalendar::formatHourMinute(instant), "09:40");
    EXPECT_EQ(LocalCalendar::formatHourMinute(at("2025-03-12T23:59:59+05:30")), "23:59");
    EXPECT_EQ(LocalCalendar::utcOffsetSeconds(instant), 19800);
}

// Counts follow local clock days rather than 86400-second spans. 23:59:59 of elapsed clock time is
// still 0 days, and counting backwards truncates toward zero instead of rounding down.
TEST(LocalCalendarTest, WholeDaysBetween) {
    const ScopedTimeZone zone("America/New_York");
    struct Case {
        const char* from;
        const char* to;
        int64_t days;
    };
    for (const Case& c : {
             Case{"2025-03-06T00:00:00-05:00", "2025-03-12T00:00:00-04:00", 6},
             Case{"2025-03-12T00:00:00-04:00", "2025-03-06T00:00:00-05:00", -6},
             Case{"2025-03-09T00:00:00-05:00", "2025-03-10T00:00:00-04:00", 1},
             Case{"2025-05-01T10:00:00-04:00", "2025-05-02T09:59:59-04:00", 0},
             Case{"2025-05-01T10:00:00-04:00", "2025-05-02T10:00:00-04:00", 1},
             Case{"2025-05-02T10:00:00-04:00", "2025-05-01T10:00:01-04:00", 0},
         }) {
        EXPECT_EQ(LocalCalendar::wholeDaysBetween(at(c.from), at(c.to)), c.days) << c.from << " -> " << c.to;
    }
}

// NaN and 1e300 make every helper return an empty optional, and formatHourMinute returns an empty
// string instead.
TEST(LocalCalendarTest, InstantsItCannotPlaceGiveNothing) {
    const Instant notANumber{std::nan("")};
    const Instant farAway{1e300};
    for (const Instant instant : {notANumber, farAway}) {
        EXPECT_FALSE(LocalCalendar::startOfDay(instant));
        EXPECT_FALSE(LocalCalendar::addingDays(1, instant));
        EXPECT_FALSE(LocalCalendar::addingHours(1, instant));
        EXPECT_FALSE(LocalCalendar::hour(instant));
        EXPECT_FALSE(LocalCalendar::weekday(instant));
        EXPECT_FALSE(LocalCalendar::wholeDaysBetween(instant, Instant{}));
        EXPECT_EQ(LocalCalendar::formatHourMinute(instant), "");
    }
}

// The arithmetic lookup must agree with the calendar at every minute of days whose clocks change,
// in zones with whole-hour, half-hour and odd offsets and changes.
TEST(LocalClockHoursTest, AgreesWithTheCalendarThroughClockChanges) {
    struct Case {
        const char* zone;
        const char* dayStart;
    };
    for (const Case& c : {
             Case{"America/New_York", "2025-03-09T00:00:00-05:00"},
             Case{"America/New_York", "2025-11-02T00:00:00-04:00"},
             Case{"Australia/Lord_Howe", "2025-04-06T00:00:00+11:00"},
             Case{"Australia/Lord_Howe", "2025-10-05T00:00:00+10:30"},
             Case{"America/Santiago", "2024-09-08T01:00:00-03:00"},
             Case{"Asia/Kathmandu", "2025-06-01T00:00:00+05:45"},
             Case{"UTC", "2025-06-01T00:00:00Z"},
         }) {
        const ScopedTimeZone zone(c.zone);
        const Instant start = at(c.dayStart);
        // The extra 86400+5 seconds reach past the end of a 23- or 25-hour day into its neighbour,
        // so the lookup is also checked beyond the change.
        const Instant end = start + 86400 + 5;
        const LocalClockHours hours(start, end);
        for (Instant t = start; t <= end; t = t + 60) {
            // ASSERT ends the test at the first mismatch, and formatIso8601Utc is used only to
            // name the failing instant, with ? when it cannot format.
            ASSERT_EQ(hours.hourOf(t), LocalCalendar::hour(t)) << c.zone << " at " << formatIso8601Utc(t).value_or("?");
        }
        // 86405 is not a multiple of 60, so the minute loop never hits end exactly; it is checked
        // on its own.
        EXPECT_EQ(hours.hourOf(end), LocalCalendar::hour(end));
    }
}

}  // namespace
}  // namespace halvorn
