/*
 * Declares the settings enumerations and, for each one, a constexpr table of cases. The generic
 * lookups allCases, rawValue, displayName and fromRawValue scan these tables linearly, mapping a
 * value to its raw or display text and raw text back to a value. Switches outside the tables give
 * the short names, the default budgets and the densities' spacings. Each of these functions ends
 * with a fallback for a value outside its enum's cases.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "text/TranslatableText.h"

// The settings' enumerations: a stable raw value (the form in the settings document and the id),
// a display name (a source text the interface translates), and a fixed case order.
namespace halvorn {

enum class QuotaPreset { free, pro, ultra5x, ultra20x, custom };
enum class MainIconStyle { quotaRing, sfSymbol, customImage };
enum class QuotaBarFormat { remainingPercent, actualTokens, both };
enum class ResourceBarStyle { compactStacked, inlineText, miniBars };
enum class RunningAppsMode { recentActive, frontmostOnly };
enum class BarDensity { compact, regular, relaxed };
enum class ChartScope { fiveHours, today, sevenDays };

// One row of a table, tying an enumerator to its stored text and its display text.
template <typename E>
struct EnumCase {
    E value;
    std::string_view rawValue;
    std::string_view displayName;
};

// Only declared. Each enumeration has its own specialisation, so a lookup on an enum without one
// fails to compile.
template <typename E>
struct EnumTable;

template <>
struct EnumTable<QuotaPreset> {
    // The preset names carry their budgets as plain text and are not marked for translation; only
    // custom is. The figures shown match defaultBudget.
    static constexpr std::array<EnumCase<QuotaPreset>, 5> cases{{
        {QuotaPreset::free, "free", "Free · 1.5M"},
        {QuotaPreset::pro, "pro", "Pro · 10M"},
        {QuotaPreset::ultra5x, "ultra5x", "Ultra 5x · 50M"},
        {QuotaPreset::ultra20x, "ultra20x", "Ultra 20x · 200M"},
        {QuotaPreset::custom, "custom", HALVORN_TR_NOOP("Core", "自定义")},
    }};
};

template <>
struct EnumTable<MainIconStyle> {
    static constexpr std::array<EnumCase<MainIconStyle>, 3> cases{{
        {MainIconStyle::quotaRing, "quotaRing", HALVORN_TR_NOOP("Core", "动态圆环")},
        {MainIconStyle::sfSymbol, "sfSymbol", HALVORN_TR_NOOP("Core", "内置图标")},
        {MainIconStyle::customImage, "customImage", HALVORN_TR_NOOP("Core", "自定义图标")},
    }};
};

template <>
struct EnumTable<QuotaBarFormat> {
    static constexpr std::array<EnumCase<QuotaBarFormat>, 3> cases{{
        {QuotaBarFormat::remainingPercent, "remainingPercent", HALVORN_TR_NOOP("Core", "剩余%")},
        {QuotaBarFormat::actualTokens, "actualTokens", HALVORN_TR_NOOP("Core", "5h Token")},
        {QuotaBarFormat::both, "both", HALVORN_TR_NOOP("Core", "百分比+Token")},
    }};
};

template <>
struct EnumTable<ResourceBarStyle> {
    static constexpr std::array<EnumCase<ResourceBarStyle>, 3> cases{{
        {ResourceBarStyle::compactStacked, "compactStacked", HALVORN_TR_NOOP("Core", "双行紧凑")},
        {ResourceBarStyle::inlineText, "inlineText", HALVORN_TR_NOOP("Core", "单行文字")},
        {ResourceBarStyle::miniBars, "miniBars", HALVORN_TR_NOOP("Core", "微型柱")},
    }};
};

template <>
struct EnumTable<RunningAppsMode> {
    static constexpr std::array<EnumCase<RunningAppsMode>, 2> cases{{
        {RunningAppsMode::recentActive, "recentActive", HALVORN_TR_NOOP("Core", "活跃应用栏")},
        {RunningAppsMode::frontmostOnly, "frontmostOnly", HALVORN_TR_NOOP("Core", "仅当前前台")},
    }};
};

template <>
struct EnumTable<BarDensity> {
    static constexpr std::array<EnumCase<BarDensity>, 3> cases{{
        {BarDensity::compact, "compact", HALVORN_TR_NOOP("Core", "紧凑")},
        {BarDensity::regular, "regular", HALVORN_TR_NOOP("Core", "标准")},
        {BarDensity::relaxed, "relaxed", HALVORN_TR_NOOP("Core", "宽松")},
    }};
};

template <>
struct EnumTable<ChartScope> {
    static constexpr std::array<EnumCase<ChartScope>, 3> cases{{
        {ChartScope::fiveHours, "fiveHours", HALVORN_TR_NOOP("Core", "5小时窗口")},
        {ChartScope::today, "today", HALVORN_TR_NOOP("Core", "今日")},
        {ChartScope::sevenDays, "sevenDays", HALVORN_TR_NOOP("Core", "近7天")},
    }};
};

// Every case, in declaration order.
template <typename E>
constexpr auto allCases() {
    // The array is sized from the table, so adding a row adds a case here with no other change.
    // The order of the result follows the table.
    std::array<E, EnumTable<E>::cases.size()> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = EnumTable<E>::cases[i].value;
    return values;
}

template <typename E>
constexpr std::string_view rawValue(E value) {
    // The first matching row wins. A value with no row, such as one cast from an integer, gives an
    // empty view.
    for (const auto& c : EnumTable<E>::cases) {
        if (c.value == value) return c.rawValue;
    }
    return {};
}

// The raw value is also the case's id.
template <typename E>
constexpr std::string_view id(E value) {
    return rawValue(value);
}

template <typename E>
constexpr std::string_view displayName(E value) {
    for (const auto& c : EnumTable<E>::cases) {
        if (c.value == value) return c.displayName;
    }
    return {};
}

// Exact, case-sensitive match of a raw value; anything else is absent.
template <typename E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
    for (const auto& c : EnumTable<E>::cases) {
        // For example, "pro" gives QuotaPreset::pro, while "Pro" and " pro" give nothing.
        if (c.rawValue == raw) return c.value;
    }
    return std::nullopt;
}

// Shorter forms of the preset names, without the budget figures.
constexpr std::string_view shortName(QuotaPreset preset) {
    switch (preset) {
        case QuotaPreset::free: return "Free";
        case QuotaPreset::pro: return "Pro";
        case QuotaPreset::ultra5x: return "Ultra 5x";
        case QuotaPreset::ultra20x: return "Ultra 20x";
        case QuotaPreset::custom: return HALVORN_TR_NOOP("Core", "自定义");
    }
    return {};
}

constexpr std::string_view shortName(ChartScope scope) {
    switch (scope) {
        case ChartScope::fiveHours: return HALVORN_TR_NOOP("Core", "5小时");
        case ChartScope::today: return HALVORN_TR_NOOP("Core", "今日");
        case ChartScope::sevenDays: return HALVORN_TR_NOOP("Core", "7天");
    }
    return {};
}

// Actual tokens per five hours.
constexpr double defaultBudget(QuotaPreset preset) {
    // custom returns the pro figure. QuotaSettings::effectiveBudget5h uses the stored custom
    // budget instead and calls this only for the other presets.
    switch (preset) {
        case QuotaPreset::free: return 1500000;
        case QuotaPreset::pro: return 10000000;
        case QuotaPreset::ultra5x: return 50000000;
        case QuotaPreset::ultra20x: return 200000000;
        case QuotaPreset::custom: return 10000000;
    }
    // These post-switch fallbacks are reached only by values outside the enum's cases. They match
    // the defaults QuotaSettings starts with: pro here, regular for the densities.
    return 10000000;
}

// Spacing of the status item's parts, points.
constexpr double itemSpacing(BarDensity density) {
    switch (density) {
        case BarDensity::compact: return 4;
        case BarDensity::regular: return 6;
        case BarDensity::relaxed: return 9;
    }
    return 6;
}

// At every density, app icons sit closer together than the item's parts: 2.5 against 4, 4 against
// 6, and 6 against 9.
constexpr double appIconSpacing(BarDensity density) {
    switch (density) {
        case BarDensity::compact: return 2.5;
        case BarDensity::regular: return 4;
        case BarDensity::relaxed: return 6;
    }
    return 4;
}

}  // namespace halvorn
