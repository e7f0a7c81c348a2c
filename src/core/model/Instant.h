#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace halvorn {

// A point in time: seconds (with fraction) since 2001-01-01 00:00:00 UTC, the reference instant
// every stored document uses.
struct Instant {
    double secondsSinceReferenceDate = 0;

    static constexpr double unixEpochOffset = 978307200.0;  // 1970-01-01 to 2001-01-01, seconds

    static constexpr Instant fromUnixSeconds(double unix) { return Instant{unix - unixEpochOffset}; }
    constexpr double unixSeconds() const { return secondsSinceReferenceDate + unixEpochOffset; }

    // The system clock. Pure code takes `now` as an argument instead of calling this.
    static Instant now();

    constexpr Instant operator+(double seconds) const { return Instant{secondsSinceReferenceDate + seconds}; }
    constexpr Instant operator-(double seconds) const { return Instant{secondsSinceReferenceDate - seconds}; }
    constexpr double operator-(Instant other) const {
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }

    auto operator<=>(const Instant&) const = default;
};

// The instants the report can write: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59Z and the
// fraction of that last second.
inline constexpr double earliestWritableUnixSeconds = -62135596800.0;
inline constexpr double latestWritableUnixSeconds = 253402300799.0;

// The instant, moved to the nearer end of the writable range when it lies outside it; for times
// that come from outside, such as a file's modification time.
Instant clampToWritableRange(Instant instant);

// "2025-01-31T04:05:06Z": UTC, whole seconds, the fraction dropped (never rounded up).
// A non-finite instant or one outside years 1...9999 gives nothing.
std::optional<std::string> formatIso8601Utc(Instant instant);

// The two internet date-time forms: 2025-01-31T12:34:56Z or 2025-01-31T20:34:56+08:00, with or
// without a fraction of the seconds after a "." (every fraction digit is honoured). A time whose
// UTC instant falls outside the writable range (9999-12-31T23:59:59-23:59 is in year 10000) gives
// nothing, like any other time that cannot be used.
std::optional<Instant> parseIso8601(std::string_view text);

}  // namespace halvorn
