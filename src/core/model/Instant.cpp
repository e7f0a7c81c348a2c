/*
 * Converts between Instant values and ISO 8601 UTC text, and reads the system clock. Calendar
 * arithmetic works on whole days since 1970-01-01 and whole seconds held in int64, and the
 * reference-date offset is applied only at the edges. Formatting and parsing both refuse any whole
 * second outside the writable range, so every written text has a four-digit year and every parsed
 * instant can be written back. Parsing moves one cursor forward through readDigits and expect.
 */
#include "Instant.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace halvorn {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithm).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so the leap day is the last day of its year and January and
    // February belong to the year before. Trace of 1970-01-01: y becomes 1969, era 4, yoe 369, doy
    // 306, doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct CivilDate {
    int64_t year;
    unsigned month;
    unsigned day;
};

constexpr CivilDate civilFromDays(int64_t z) {
    // The inverse of daysFromCivil, using the same March-based year. Trace of z = 0: doe 135080,
    // yoe 369, doy 306, mp 10, day 1, month 1. The year 1969 then steps up to 1970 because January
    // closes the shifted year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// The month must be 1...12 because it indexes the table, so callers check it first. Leap years
// follow the Gregorian rule: 2000 has a 29-day February and 1900 does not.
constexpr unsigned daysInMonth(int64_t year, unsigned month) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads exactly `count` ASCII digits at `pos`, advancing it.
bool readDigits(std::string_view text, size_t& pos, size_t count, unsigned& out) {
    if (pos + count > text.size()) return false;
    unsigned value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // pos and out change only after all count digits are read, so a failed read leaves both
    // untouched.
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

Instant Instant::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromUnixSeconds(std::chrono::duration<double>(since).count());
}

Instant clampToWritableRange(Instant instant) {
    if (instant.unixSeconds() < earliestWritableUnixSeconds)
        return Instant::fromUnixSeconds(earliestWritableUnixSeconds);
    // The upper test floors first, so an instant anywhere within the last writable second is kept
    // with its fraction. A not-a-number instant fails both tests and is returned unchanged.
    if (std::floor(instant.unixSeconds()) > latestWritableUnixSeconds) {
        return Instant::fromUnixSeconds(latestWritableUnixSeconds);
    }
    return instant;
}

std::optional<std::string> formatIso8601Utc(Instant instant) {
    const double unix = std::floor(instant.unixSeconds());
    // Years 1...9999 keep the four-digit form.
    if (!std::isfinite(unix) || unix < earliestWritableUnixSeconds || unix > latestWritableUnixSeconds) {
        return std::nullopt;
    }
    const auto whole = static_cast<int64_t>(unix);
    int64_t days = whole / 86400;
    int64_t secondsOfDay = whole % 86400;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder, and
    // stepping back one day corrects it: unix -1 gives days -1 and 86399 seconds, which prints as
    // 1969-12-31T23:59:59Z.
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        days -= 1;
    }
    const CivilDate date = civilFromDays(days);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(date.year),
                  date.month, date.day, static_cast<long long>(secondsOfDay / 3600),
                  static_cast<long long>(secondsOfDay / 60 % 60), static_cast<long long>(secondsOfDay % 60));
    return std::string(buffer);
}

std::optional<Instant> parseIso8601(std::string_view text) {
    size_t pos = 0;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') || !readDigits(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, second)) {
        return std::nullopt;
    }
    // The digit reads accept any value, so the ranges and the month's length are checked here. For
    // example, 2023-02-29 is refused, and so is a 60th second.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }

    double fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        const size_t start = ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        // A "." with no digits after it is refused. For example, ".25" becomes "0.25" and is read
        // as 0.25.
        if (pos == start) return std::nullopt;
        // "0.<digits>" read as a double keeps every digit the double can hold.
        std::string digits = "0.";
        digits.append(text.substr(start, pos - start));
        std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
    }

    int offsetSeconds = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        unsigned offHours = 0, offMinutes = 0;
        if (!readDigits(text, pos, 2, offHours) || !expect(text, pos, ':') || !readDigits(text, pos, 2, offMinutes) ||
            offHours > 23 || offMinutes > 59) {
            return std::nullopt;
        }
        // The offset is local time minus UTC, so it is subtracted below: 20:34:56+08:00 gives
        // 12:34:56Z.
        offsetSeconds = sign * static_cast<int>(offHours * 3600 + offMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const int64_t days = daysFromCivil(year, month, day);
    // Whole seconds are moved to the reference date in integers so the fraction keeps its precision.
    const int64_t unix = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    // The range is checked on the whole second before the fraction is added, so a fraction within
    // the last writable second still parses. Year 0000 passes the digit checks and is refused
    // here.
    if (static_cast<double>(unix) < earliestWritableUnixSeconds ||
        static_cast<double>(unix) > latestWritableUnixSeconds) {
        return std::nullopt;
    }
    return Instant{static_cast<double>(unix - static_cast<int64_t>(Instant::unixEpochOffset)) + fraction};
}

}  // namespace halvorn
