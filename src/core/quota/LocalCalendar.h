#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Instant.h"

// The user's calendar: Gregorian, in the local time zone (TZ, else the system's zone). Every
// operation may yield nothing for an instant the C library cannot place (not finite, or beyond
// the years it handles); callers fall back as the quota rules say.
//
// The C library reads TZ once; code that changes TZ must call tzset() before calling these.
namespace halvorn {

// A day of the calendar, as people write it.
struct LocalDate {
    int year = 0;
    int month = 0;  // 1...12
    int day = 0;    // 1...31

    auto operator<=>(const LocalDate&) const = default;
};

}  // namespace halvorn

namespace halvorn::LocalCalendar {

// The first instant of the local calendar day containing `instant`. Where midnight is skipped by
// a clock change, that is the instant the day actually begins.
std::optional<Instant> startOfDay(Instant instant);

// The same local clock time `days` calendar days later (earlier when negative), so a midnight
// stays a midnight across a daylight-saving change. A clock time skipped on the target day moves
// forward by the size of the skip; a repeated one resolves to its first occurrence.
std::optional<Instant> addingDays(int64_t days, Instant instant);

// `hours` times 3600 seconds later: calendar hours are absolute, whatever the clock shows.
std::optional<Instant> addingHours(int64_t hours, Instant instant);

// The local clock hour, 0...23.
std::optional<int> hour(Instant instant);

// The local weekday, 1 = Sunday ... 7 = Saturday.
std::optional<int> weekday(Instant instant);

// Whole calendar days from `from` to `to`: the largest n (toward zero) such that adding n days to
// `from` does not pass `to`.
std::optional<int64_t> wholeDaysBetween(Instant from, Instant to);

// Seconds the local clock is ahead of UTC at `instant`.
std::optional<int64_t> utcOffsetSeconds(Instant instant);

// The local calendar day containing `instant`.
std::optional<LocalDate> date(Instant instant);

// "HH:mm" in 24-hour local time; empty when the instant cannot be placed.
std::string formatHourMinute(Instant instant);

}  // namespace halvorn::LocalCalendar
