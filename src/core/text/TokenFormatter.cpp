/*
 * Formats numbers, sizes, durations, ages and model names for display. Numbers go through
 * to_chars, so the output never depends on the process locale. Counts are truncated through a
 * clamped helper, so huge or infinite inputs stay within int64_t. Model names are trimmed, lose
 * their first parenthesised part, and are then mapped by substring tests in a fixed order.
 */
#include "TokenFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "UnicodeText.h"

namespace halvorn::TokenFormatter {

namespace {

// printf's "%.Nf", correctly rounded, but never swayed by the process locale's decimal comma.
std::string fixed(double value, int decimals) {
    // Sized so that the 309 integer digits of the largest double fit, with room for the few
    // decimals used here.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Whole numbers of seconds, minutes or days as integers, with non-finite input held in range.
int64_t truncatedCount(double value) {
    if (std::isnan(value)) return 0;
    // Clamping to ±9e15 keeps the value inside int64_t's range, so the cast stays defined for
    // infinities.
    return static_cast<int64_t>(std::trunc(std::clamp(value, -9.0e15, 9.0e15)));
}

bool containsText(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

}  // namespace

std::string compact(double value) {
    const std::string sign = value < 0 ? "-" : "";
    const double a = std::fabs(value);
    // The tier is chosen before rounding, so 999.6 rounds to "1000" rather than becoming "1.0K".
    if (a < 1000) return sign + fixed(std::round(a), 0);
    if (a < 1000000) {
        const double v = a / 1000;
        // Example: 12345 gives 12.3K, and 123456 gives 123K.
        return sign + fixed(v, v >= 100 ? 0 : 1) + "K";
    }
    if (a < 1000000000) {
        const double v = a / 1000000;
        // Fewer decimals as the value grows: 1234000 gives 1.23M, 12340000 gives 12.3M, and
        // 123400000 gives 123M.
        return sign + fixed(v, v >= 100 ? 0 : (v >= 10 ? 1 : 2)) + "M";
    }
    return sign + fixed(a / 1000000000, 2) + "B";
}

std::string compactInt(int64_t value) { return compact(static_cast<double>(value)); }

std::string memoryGB(uint64_t bytes) { return fixed(static_cast<double>(bytes) / 1073741824.0, 1) + "G"; }

std::string duration(std::optional<double> seconds) {
    // Missing, NaN, zero and negative durations all show a dash.
    if (!seconds || std::isnan(*seconds) || *seconds <= 0) return "—";
    const int64_t minutes = truncatedCount(*seconds / 60);
    if (minutes < 1) return "< 1m";
    // Example: 7500 s is 125 minutes, shown as "2h 5m".
    if (minutes >= 60) return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
    return std::to_string(minutes) + "m";
}

std::string relativeTime(Instant then, Instant now) {
    const double d = now - then;
    if (!(d >= 60)) return "刚刚";  // also the future, and a NaN age
    const int64_t m = truncatedCount(d / 60);
    if (m <= 59) return std::to_string(m) + "分钟前";
    const int64_t h = truncatedCount(d / 3600);
    if (h <= 23) return std::to_string(h) + "小时前";
    // Example: 30 hours gives h = 30, which is past 23, and days = 1, so the result is "昨天"; 50
    // hours gives days = 2.
    const int64_t days = truncatedCount(d / 86400);
    if (days == 1) return "昨天";
    return std::to_string(days) + "天前";
}

std::string humanizeModelName(std::string_view raw) {
    std::string s = unicode::trimWhitespace(raw);
    if (s.empty()) return "Auto";
    if (unicode::lowercased(s) == "none") return "Auto";

    // Only the first parenthesised part goes: "Claude Sonnet 4.5 (Thinking)" -> "Claude Sonnet 4.5".
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to its input rather than copying it, so the input must outlive it.
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8("\\s*\\([^)]*\\)"), input, 0, status);
    // If ICU fails to build the matcher or to replace, the trimmed name goes on unchanged.
    if (U_SUCCESS(status)) {
        icu::UnicodeString replaced = matcher.replaceFirst(icu::UnicodeString(), status);
        if (U_SUCCESS(status)) {
            std::string text;
            replaced.toUTF8String(text);
            s = unicode::trimWhitespace(text);
        }
    }

    const std::string l = unicode::lowercased(s);
    // Order matters: "flash lite" is tested before "flash", and the Gemini generations before
    // "pro", so "Gemini 3 Pro" maps to "Gemini 3".
    if (containsText(l, "orchestrator")) return "Orchestrator";
    if (containsText(l, "flash lite") || containsText(l, "flash_lite") || containsText(l, "flash-lite")) {
        return "Flash Lite";
    }
    if (containsText(l, "flash")) return "Flash";
    if (containsText(l, "gemini 4")) return "Gemini 4";
    if (containsText(l, "gemini 3")) return "Gemini 3";
    if (containsText(l, "ultra")) return "Ultra";
    if (containsText(l, "pro")) return "Pro";
    if (containsText(l, "opus")) return "Claude Opus";
    if (containsText(l, "sonnet")) return "Claude Sonnet";
    if (containsText(l, "claude")) return "Claude";
    // A name that matches none of the keys is kept as trimmed.
    return s.empty() ? "Auto" : s;
}

}  // namespace halvorn::TokenFormatter
