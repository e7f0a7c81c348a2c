/*
 * Answers calendar questions in the local zone through localtime_r and timegm. An instant is split
 * into whole Unix seconds and a fraction, and its local fields are edited as a clock reading. The
 * reading becomes wall seconds counted as if the clock were UTC, then maps back to a real instant
 * by trying the UTC offsets found around it. Any step that cannot place a value yields nothing.
 */
#include "LocalCalendar.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace halvorn::LocalCalendar {

namespace {

// Far beyond any transcript, yet well inside what localtime_r handles.
constexpr double maxUnixMagnitude = 1.0e13;

struct WholeSeconds {
    time_t seconds;
    double fraction;  // 0 <= fraction < 1
};

// Refuses non-finite instants and those beyond 1e13 seconds either way. floor keeps the fraction
// in [0, 1) for negatives too, so -0.25 splits into -1 and 0.75.
std::optional<WholeSeconds> splitUnix(Instant instant) {
    const double unix = instant.unixSeconds();
    if (!std::isfinite(unix) || std::fabs(unix) > maxUnixMagnitude) return std::nullopt;
    const double whole = std::floor(unix);
    return WholeSeconds{static_cast<time_t>(whole), unix - whole};
}

std::optional<std::tm> localFields(time_t seconds) {
    std::tm fields{};
    if (localtime_r(&seconds, &fields) == nullptr) return std::nullopt;
    return fields;
}

// tm_gmtoff is the BSD and glibc field giving seconds east of UTC.
std::optional<int64_t> offsetAt(time_t seconds) {
    const auto fields = localFields(seconds);
    if (!fields) return std::nullopt;
    return static_cast<int64_t>(fields->tm_gmtoff);
}

// The local clock reading of `fields` (normalised, so day 32 is the next month's first) as
// seconds since 1970 counted as if the clock were UTC.
std::optional<int64_t> wallSeconds(std::tm fields) {
    // timegm counts the fields as UTC, so the daylight flag has no meaning here.
    fields.tm_isdst = 0;
    errno = 0;
    const time_t wall = timegm(&fields);
    // -1 is also the valid result for one second before 1970, so only errno tells a failure apart.
    if (wall == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<int64_t>(wall);
}

// The instant at which the local clock reads `wall`. A reading that occurs twice (clocks set back)
// gives the first; one that never occurs (clocks set forward) gives the instant the reading would
// have had under the offset before the change, which is after the change by the size of the skip.
std::optional<time_t> instantOfWallSeconds(int64_t wall) {
    // Holds distinct offsets: at most three from the probes a day apart and three more read at
    // each first guess.
    std::array<int64_t, 6> offsets{};
    size_t offsetCount = 0;
    auto remember = [&](std::optional<int64_t> offset) {
        if (!offset || offsetCount == offsets.size()) return;
        if (std::find(offsets.begin(), offsets.begin() + offsetCount, *offset) != offsets.begin() + offsetCount) return;
        offsets[offsetCount++] = *offset;
    };
    // Offsets in effect around the reading; no zone changes its offset twice within a day.
    for (const int64_t probe : {wall - 86400, wall, wall + 86400}) remember(offsetAt(static_cast<time_t>(probe)));
    const size_t probed = offsetCount;
    // Reading the offset at each first guess also catches an offset in effect there but at none of
    // the probes.
    for (size_t i = 0; i < probed; ++i) remember(offsetAt(static_cast<time_t>(wall - offsets[i])));
    if (offsetCount == 0) return std::nullopt;

    std::optional<int64_t> earliestMatch;
    std::optional<int64_t> latestCandidate;
    for (size_t i = 0; i < offsetCount; ++i) {
        const int64_t candidate = wall - offsets[i];
        if (!latestCandidate || candidate > *latestCandidate) latestCandidate = candidate;
        // A candidate is real when the zone actually uses, at that instant, the offset that
        // produced it. Example: clocks jump from +1 to +2 at 01:00 UTC. Wall 02:30 gives 01:30 UTC
        // under +1 and 00:30 UTC under +2. Neither matches, so the later one, 01:30 UTC (03:30
        // local), is returned.
        if (offsetAt(static_cast<time_t>(candidate)) == offsets[i] && (!earliestMatch || candidate < *earliestMatch)) {
            earliestMatch = candidate;
        }
    }
    return static_cast<time_t>(earliestMatch ? *earliestMatch : *latestCandidate);
}

Instant instantOfUnix(time_t seconds, double fraction) {
    return Instant::fromUnixSeconds(static_cast<double>(seconds) + fraction);
}

// Rounds down rather than toward zero: -1 / 86400 gives -1, so the day before 1970 is day -1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::optional<int64_t> localDayNumber(time_t seconds) {
    const auto offset = offsetAt(seconds);
    if (!offset) return std::nullopt;
    // Day count of the local date, found by shifting the instant by its offset.
    return floorDiv(static_cast<int64_t>(seconds) + *offset, 86400);
}

}  // namespace

std::optional<Instant> startOfDay(Instant instant) {
    const auto split = splitUnix(instant);
    if (!split) return std::nullopt;
    auto fields = localFields(split->seconds);
    if (!fields) return std::nullopt;
    // Local midnight of the same date, resolved back through the offsets.
    fields->tm_hour = 0;
    fields->tm_min = 0;
    fields->tm_sec = 0;
    const auto wall = wallSeconds(*fields);
    if (!wall) return std::nullopt;
    const auto start = instantOfWallSeconds(*wall);
    if (!start) return std::nullopt;
    return instantOfUnix(*start, 0);
}

std::optional<LocalDate> date(Instant instant) {
    const auto split = splitUnix(instant);
    if (!split) return std::nullopt;
    const auto fields = localFields(split->seconds);
    if (!fields) return std::nullopt;
    return LocalDate{fields->tm_year + 1900, fields->tm_mon + 1, fields->tm_mday};
}

std::optional<Instant> addingDays(int64_t days, Instant instant) {
    const auto split = splitUnix(instant);
    // The bound keeps the day count within int before it is added to tm_mday.
    if (!split || std::llabs(days) > 3660000) return std::nullopt;
    auto fields = localFields(split->seconds);
    if (!fields) return std::nullopt;
    // timegm normalises the overflowing day, so 40 days from January 30 of a common year lands on
    // March 11.
    fields->tm_mday += static_cast<int>(days);
    const auto wall = wallSeconds(*fields);
    if (!wall) return std::nullopt;
    const auto moved = instantOfWallSeconds(*wall);
    if (!moved) return std::nullopt;
    return instantOfUnix(*moved, split->fraction);
}

std::optional<Instant> addingHours(int64_t hours, Instant instant) {
    // No calendar lookup is made; only the range check that every other operation makes.
    const Instant moved = instant + 3600.0 * static_cast<double>(hours);
    if (!splitUnix(moved)) return std::nullopt;
    return moved;
}

std::optional<int> hour(Instant instant) {
    const auto split = splitUnix(instant);
    if (!split) return std::nullopt;
    const auto fields = localFields(split->seconds);
    if (!fields) return std::nullopt;
    return fields->tm_hour;
}

std::optional<int> weekday(Instant instant) {
    const auto split = splitUnix(instant);
    if (!split) return std::nullopt;
    const auto fields = localFields(split->seconds);
    if (!fields) return std::nullopt;
    // tm_wday counts 0 as Sunday, hence the shift to 1...7.
    return fields->tm_wday + 1;
}

std::optional<int64_t> wholeDaysBetween(Instant from, Instant to) {
    const auto fromSplit = splitUnix(from);
    const auto toSplit = splitUnix(to);
    if (!fromSplit || !toSplit) return std::nullopt;
    const auto fromDay = localDayNumber(fromSplit->seconds);
    const auto toDay = localDayNumber(toSplit->seconds);
    if (!fromDay || !toDay) return std::nullopt;
    // The date difference overshoots by one when the clock time of `to` is before that of `from`.
    int64_t days = *toDay - *fromDay;
    // Example: from Monday 22:00 to Wednesday 06:00 the dates differ by 2, but Wednesday 22:00 is
    // after `to`, so the result is 1. The negative branch mirrors this.
    if (days > 0) {
        const auto reached = addingDays(days, from);
        if (!reached) return std::nullopt;
        if (*reached > to) --days;
    } else if (days < 0) {
        const auto reached = addingDays(days, from);
        if (!reached) return std::nullopt;
        if (*reached < to) ++days;
    }
    return days;
}

std::optional<int64_t> utcOffsetSeconds(Instant instant) {
    const auto split = splitUnix(instant);
    if (!split) return std::nullopt;
    return offsetAt(split->seconds);
}

std::string formatHourMinute(Instant instant) {
    const auto split = splitUnix(instant);
    if (!split) return {};
    const auto fields = localFields(split->seconds);
    if (!fields) return {};
    std::array<char, 8> text{};
    // Eight bytes hold "HH:MM" and its terminator.
    std::snprintf(text.data(), text.size(), "%02d:%02d", fields->tm_hour, fields->tm_min);
    return text.data();
}

}  // namespace halvorn::LocalCalendar
