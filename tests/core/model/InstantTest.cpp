/*
 * Checks the conversions between Instant and text. formatIso8601Utc writes whole-second UTC text,
 * or nothing when it cannot. parseIso8601 reads only a full date and time that ends in Z or a
 * ±hh:mm offset. clampToWritableRange pulls any time into the years the formatter can write.
 * Instant{x} counts seconds from 2001-01-01T00:00:00Z, while fromUnixSeconds takes Unix seconds.
 * The parser refuses times outside the writable years, so each parsed time in these cases can be
 * written back.
 */
#include <gtest/gtest.h>

#include "model/Instant.h"

namespace halvorn {
namespace {

TEST(InstantTest, FormatsUtcWithWholeSecondsDroppingTheFraction) {
    // 2025-01-31T04:05:06Z is 1738296306 Unix seconds.
    const Instant instant = Instant::fromUnixSeconds(1738296306.0);
    EXPECT_EQ(formatIso8601Utc(instant), "2025-01-31T04:05:06Z");
    // Adding 0.999 seconds stays in the same second because the fraction is dropped, not rounded.
    EXPECT_EQ(formatIso8601Utc(instant + 0.999), "2025-01-31T04:05:06Z");
    EXPECT_EQ(formatIso8601Utc(Instant{0}), "2001-01-01T00:00:00Z");
    // Half a second before the reference date lands on the second before it, so the fraction is
    // dropped toward the earlier time, not toward zero.
    EXPECT_EQ(formatIso8601Utc(Instant{-0.5}), "2000-12-31T23:59:59Z");
}

TEST(InstantTest, RefusesInstantsItCannotWrite) {
    EXPECT_EQ(formatIso8601Utc(Instant{std::numeric_limits<double>::quiet_NaN()}), std::nullopt);
    EXPECT_EQ(formatIso8601Utc(Instant{std::numeric_limits<double>::infinity()}), std::nullopt);
    // 1e300 is a finite value, but it lies far past any year the formatter can write.
    EXPECT_EQ(formatIso8601Utc(Instant{1e300}), std::nullopt);
}

TEST(InstantTest, ParsesBothInternetForms) {
    const double base = 1738326896.0;  // 2025-01-31T12:34:56Z
    // Each offset is removed to reach UTC: 20:34:56+08:00 less eight hours and 07:34:56-05:00 plus
    // five hours both give the base. 12:00:00.250Z is 34 minutes 56 seconds (2096 seconds) before
    // the base, plus a quarter second.
    const struct {
        const char* text;
        double unix;
    } cases[] = {
        {"2025-01-31T12:34:56Z", base},
        {"2025-01-31T20:34:56+08:00", base},
        {"2025-01-31T07:34:56-05:00", base},
        {"2025-01-31T12:34:56.789Z", base + 0.789},
        {"2025-01-31T12:00:00.250Z", base - 2096 + 0.25},
        {"2025-01-31T12:34:56.123456+00:00", base + 0.123456},
        {"2024-02-29T00:00:00Z", 1709164800.0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseIso8601(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_NEAR(parsed->unixSeconds(), c.unix, 1e-6) << c.text;
    }
}

TEST(InstantTest, RejectsOtherForms) {
    // Each text breaks one rule: no time or no zone, a space in place of T, month 13, February 29
    // in a year that is not a leap year, hour 24, a dot with no digits, an offset without its
    // colon, text after the zone, or a two-digit year.
    for (const char* text : {"", "2025-01-31", "2025-01-31T12:34:56", "2025-01-31 12:34:56Z", "2025-13-01T00:00:00Z",
                             "2025-02-29T00:00:00Z", "2025-01-31T24:00:00Z", "2025-01-31T12:34:56.Z",
                             "2025-01-31T12:34:56+0800", "2025-01-31T12:34:56Zjunk", "25-01-31T12:34:56Z"}) {
        EXPECT_EQ(parseIso8601(text), std::nullopt) << text;
    }
}

// A time the report could not write is no time: the caller falls back as for any unusable one.
TEST(InstantTest, TimesOutsideTheWritableYearsAreNotParsed) {
    // The year is judged after the offset is applied. 0000-12-31T23:30:00-01:00 is year 1 in UTC
    // and is kept, while 0001-01-01T00:30:00+01:00 is year 0 in UTC and is refused. The .999 case
    // comes back written without its fraction.
    const struct {
        const char* text;
        std::optional<const char*> written;  // absent: not parsed
    } cases[] = {
        {"9999-12-31T23:59:59-23:59", std::nullopt},  // year 10000 in UTC
        {"9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59Z"},  {"0000-12-31T23:59:59Z", std::nullopt},
        {"0001-01-01T00:30:00+01:00", std::nullopt},  // year 0 in UTC
        {"0000-12-31T23:30:00-01:00", "0001-01-01T00:30:00Z"}, {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseIso8601(c.text);
        ASSERT_EQ(parsed.has_value(), c.written.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(formatIso8601Utc(*parsed), std::string(*c.written)) << c.text;
        }
    }
}

TEST(InstantTest, ClampsOutsideTimesToTheWritableRange) {
    // Times past either end become the nearest writable bound, and times inside come back
    // unchanged, which the exact comparison checks. The 253402300799.75 case shows the latest
    // bound is at least that value.
    const struct {
        double unix;
        double expected;
    } cases[] = {
        {253402300800.0, latestWritableUnixSeconds},  // 10000-01-01T00:00:00Z
        {253402300799.75, 253402300799.75},           // still writable
        {1e18, latestWritableUnixSeconds},
        {-62135596801.0, earliestWritableUnixSeconds},
        {1738296306.5, 1738296306.5},
    };
    for (const auto& c : cases) {
        const Instant clamped = clampToWritableRange(Instant::fromUnixSeconds(c.unix));
        EXPECT_EQ(clamped.unixSeconds(), c.expected) << c.unix;
        // Whatever the input, the clamped time must be writable.
        EXPECT_TRUE(formatIso8601Utc(clamped).has_value()) << c.unix;
    }
}

}  // namespace
}  // namespace halvorn
