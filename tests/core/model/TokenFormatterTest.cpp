/*
 * Pins the text formats of TokenFormatter: compact token counts with K, M and B suffixes, memory
 * in binary gigabytes, durations in hours and minutes, ages relative to a given now, and shortened
 * model names. The tables concentrate on the values where one format switches to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "text/TokenFormatter.h"

namespace halvorn {
namespace {

using namespace TokenFormatter;

// Rounding happens before the suffix is chosen: 999.5 becomes unsuffixed 1000, and 999999 becomes
// 1000K rather than moving up to M. K shows one decimal below 100. M shows two decimals below 10,
// one below 100 and none above. B is the largest suffix, so 1e15 stays 1000000.00B.
TEST(TokenFormatterTest, Compact) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},           {999, "999"},        {999.4, "999"},        {999.5, "1000"},     {0.4, "0"},
        {1000, "1.0K"},     {1234, "1.2K"},      {99960, "100.0K"},     {123456, "123K"},    {999999, "1000K"},
        {1000000, "1.00M"}, {9999999, "10.00M"}, {12345678, "12.3M"},   {123456789, "123M"}, {2500000000, "2.50B"},
        {-1500, "-1.5K"},   {-0.4, "-0"},        {1e15, "1000000.00B"},
    };
    for (const auto& c : cases) EXPECT_EQ(compact(c.value), c.text) << c.value;
    EXPECT_EQ(compactInt(1500), "1.5K");
}

// The divisor is 2^30: 17179869184 is 16 × 2^30 and 1610612736 is 1.5 × 2^30.
TEST(TokenFormatterTest, MemoryGB) {
    EXPECT_EQ(memoryGB(17179869184ull), "16.0G");
    EXPECT_EQ(memoryGB(0), "0.0G");
    EXPECT_EQ(memoryGB(1610612736ull), "1.5G");
}

// Absent, zero, negative and NaN durations all give a dash, and anything under 60 seconds reads as
// under a minute. From 3600 seconds on, hours and minutes are shown together, so 7500 is 2h 5m.
// Infinity must not abort.
TEST(TokenFormatterTest, Duration) {
    const struct {
        std::optional<double> seconds;
        const char* text;
    } cases[] = {
        {std::nullopt, "—"}, {0, "—"},   {-5, "—"},     {std::nan(""), "—"}, {30, "< 1m"},
        {59.9, "< 1m"},      {60, "1m"}, {3599, "59m"}, {3600, "1h 0m"},     {7500, "2h 5m"},
    };
    for (const auto& c : cases) EXPECT_EQ(duration(c.seconds), c.text) << c.seconds.value_or(-1);
    EXPECT_NO_FATAL_FAILURE(duration(INFINITY));
}

// Ages under a minute, future ones included, share one text. 86400 seconds switches from hours to
// the previous-day word, and from 172800 on whole days are counted.
TEST(TokenFormatterTest, RelativeTime) {
    const Instant now{800000000};
    const struct {
        double age;
        const char* text;
    } cases[] = {
        {59, "刚刚"},      {-30, "刚刚"},       {60, "1分钟前"}, {300, "5分钟前"},  {3599, "59分钟前"},
        {3600, "1小时前"}, {86399, "23小时前"}, {86400, "昨天"}, {172800, "2天前"}, {3 * 86400 + 5, "3天前"},
    };
    for (const auto& c : cases) EXPECT_EQ(relativeTime(now - c.age, now), c.text) << c.age;
    EXPECT_NO_FATAL_FAILURE(relativeTime(Instant{-INFINITY}, now));
}

// Empty input and none in any letter case or padding become Auto, and trimming also removes the
// ideographic space U+3000.
TEST(TokenFormatterTest, HumanizeModelName) {
    const struct {
        const char* raw;
        const char* name;
    } cases[] = {
        {"", "Auto"},
        {"  none \n", "Auto"},
        {"NONE", "Auto"},
        {"Gemini 3 Pro (High)", "Gemini 3"},
        {"Claude Sonnet 4.5 (Thinking)", "Claude Sonnet"},
        {"gemini-2.5-flash-lite", "Flash Lite"},
        {"Gemini 2.5 Flash", "Flash"},
        {"Claude Opus 4.1", "Claude Opus"},
        {"GPT-OSS 120B (Medium)", "GPT-OSS 120B"},
        {"(Medium)", "Auto"},
        {"  Gemini 4 Ultra  ", "Gemini 4"},
        {"Pro Opus", "Pro"},
        {"Model Orchestrator Flash", "Orchestrator"},
        {"claude-haiku", "Claude"},
        {"Mystery (a) (b)", "Mystery (b)"},
        {"\u3000Kimi K2\u3000", "Kimi K2"},
    };
    for (const auto& c : cases) EXPECT_EQ(humanizeModelName(c.raw), c.name) << c.raw;
}

}  // namespace
}  // namespace halvorn
