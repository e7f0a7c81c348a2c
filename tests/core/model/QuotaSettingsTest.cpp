/*
 * Tests QuotaSettings. make clamps the icon size, the refresh interval and the app count when it
 * builds a value, while fields assigned directly keep what they were given, and clampedIconSize
 * clamps only when read. The file also checks the budget each preset gives and the names, raw
 * values and order of the setting enumerations.
 */
#include <gtest/gtest.h>

#include "model/QuotaSettings.h"

namespace halvorn {
namespace {

TEST(QuotaSettingsTest, ConstructorClampsThreeFields) {
    // The icon size is held to 12 through 22, the refresh interval to 1 through 15 seconds, and
    // the app count to at most 8.
    const auto s = QuotaSettings::make({.iconSize = 30, .resourceRefreshSeconds = 0, .maxRunningAppsInBar = 20});
    EXPECT_EQ(s.iconSize, 22);
    EXPECT_EQ(s.resourceRefreshSeconds, 1);
    EXPECT_EQ(s.maxRunningAppsInBar, 8);
    EXPECT_EQ(QuotaSettings::make({.iconSize = 5}).iconSize, 12);
    EXPECT_EQ(QuotaSettings::make({.resourceRefreshSeconds = 99}).resourceRefreshSeconds, 15);
    EXPECT_EQ(QuotaSettings::make({}), QuotaSettings{});

    QuotaSettings direct;  // setters store as given
    direct.iconSize = 40;
    EXPECT_EQ(direct.iconSize, 40);
    EXPECT_EQ(direct.clampedIconSize(), 22);
}

TEST(QuotaSettingsTest, EffectiveBudget) {
    // Fixed presets ignore customBudget5h. The custom preset uses it but raises a small value, so
    // 1000 becomes 500000 while 750000 is kept.
    const struct {
        QuotaPreset preset;
        double custom;
        double budget;
    } cases[] = {
        {QuotaPreset::free, 1, 1500000},     {QuotaPreset::pro, 1, 10000000},
        {QuotaPreset::ultra5x, 1, 50000000}, {QuotaPreset::ultra20x, 7, 200000000},
        {QuotaPreset::custom, 1000, 500000}, {QuotaPreset::custom, 750000, 750000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((QuotaSettings{.preset = c.preset, .customBudget5h = c.custom}).effectiveBudget5h(), c.budget)
            << rawValue(c.preset);
    }
}

TEST(QuotaSettingsTest, EnumerationsKeepTheirRawValuesNamesAndOrder) {
    EXPECT_EQ(displayName(QuotaPreset::ultra5x), "Ultra 5x · 50M");
    EXPECT_EQ(shortName(QuotaPreset::custom), "自定义");
    EXPECT_EQ(displayName(ChartScope::fiveHours), "5小时窗口");
    EXPECT_EQ(shortName(ChartScope::sevenDays), "7天");
    EXPECT_EQ(displayName(QuotaBarFormat::both), "百分比+Token");
    EXPECT_EQ(appIconSpacing(BarDensity::compact), 2.5);
    EXPECT_EQ(allCases<ResourceBarStyle>()[2], ResourceBarStyle::miniBars);
    EXPECT_EQ(fromRawValue<QuotaPreset>("pro"), QuotaPreset::pro);
    // Raw values match only with the same case, so "Pro" is not read as "pro".
    EXPECT_EQ(fromRawValue<QuotaPreset>("Pro"), std::nullopt);
    EXPECT_EQ(fromRawValue<MainIconStyle>("sfSymbol"), MainIconStyle::sfSymbol);
    // Each density survives rawValue followed by fromRawValue.
    for (auto density : allCases<BarDensity>()) EXPECT_EQ(fromRawValue<BarDensity>(rawValue(density)), density);
}

}  // namespace
}  // namespace halvorn
