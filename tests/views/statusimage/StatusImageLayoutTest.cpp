/*
 * Checks layoutStatusImage's geometry without drawing anything. Settings and bar applications go
 * through StatusImageInputs::from, and text and resource widths are passed in directly as
 * measurements. Each test compares the returned rectangles, widths and per-application opacities
 * with hand-worked numbers. The expected values show that segments start after a 2-point margin
 * and are joined by 6-point gaps at regular density, or 4 when compact. Application icons are 4
 * apart, or 2.5 compact, and icons are centred in a 22-point bar height.
 */
#include <gtest/gtest.h>

#include "statusimage/StatusImageLayout.h"

namespace halvorn {
namespace {

// The picture's inputs for `settings`, with one bar application per flag (active or not).
StatusImageInputs inputsOf(const QuotaSettings& settings, const std::vector<bool>& appIsActive) {
    std::vector<RunningAppItem> apps;
    // Only isActive is set on each item, because these layout checks depend on nothing else about
    // an application.
    for (const bool active : appIsActive) {
        RunningAppItem app;
        app.isActive = active;
        apps.push_back(app);
    }
    return StatusImageInputs::from(settings, DisplayFigures{}, apps);
}

// Hides the quota text and resources, so with the main icon on by default only the icon, the
// separator and the application strip take width.
QuotaSettings iconOnly(double iconSize = 16) {
    QuotaSettings settings;
    settings.iconSize = iconSize;
    settings.showQuotaInBar = false;
    settings.showResourcesInBar = false;
    return settings;
}

TEST(StatusImageLayout, WorkedLayoutWithTwoApplicationsTheSecondActive) {
    // Worked: margin 2 + icon 16 + gap 6 + separator 1 + gap 6 + strip 36 (16 + 4 + 16) + margin 2
    // gives 69. The icon's y is (22 - 16) / 2 = 3. The active icon rises to y 4 in y-up terms so
    // its focus dot fits below it at y 0.8, and the dot's left edge is the icon centre 59 less
    // 1.3.
    const StatusImageLayout layout = layoutStatusImage(inputsOf(iconOnly(), {false, true}), {});
    EXPECT_EQ(layout.segmentWidths, (std::vector<double>{16, 1, 36}));
    EXPECT_DOUBLE_EQ(layout.width, 69);
    EXPECT_EQ(layout.imageWidth, 69);
    EXPECT_EQ(layout.mainIcon, QRectF(2, 3, 16, 16));
    EXPECT_EQ(layout.separator, QRectF(24, 5, 1, 12));
    ASSERT_EQ(layout.apps.size(), 2u);
    EXPECT_EQ(layout.apps[0].icon, QRectF(31, 3, 16, 16));
    EXPECT_DOUBLE_EQ(layout.apps[0].opacity, 0.85);
    EXPECT_FALSE(layout.apps[0].focusDot);
    EXPECT_EQ(layout.apps[1].icon, QRectF(51, 4, 16, 16));
    EXPECT_DOUBLE_EQ(layout.apps[1].opacity, 1.0);
    ASSERT_TRUE(layout.apps[1].focusDot);
    EXPECT_DOUBLE_EQ(layout.apps[1].focusDot->x(), 51 + 8 - 1.3);
    EXPECT_DOUBLE_EQ(layout.apps[1].focusDot->y(), 0.8);
    EXPECT_FALSE(layout.fallbackRing);
}

TEST(StatusImageLayout, AllOffFallsBackToTheRing) {
    // With nothing left to show, a ring of icon size takes the slot so the picture is never empty,
    // and the width is 16 + 4.
    QuotaSettings settings = iconOnly();
    settings.showMainIcon = false;
    const StatusImageLayout layout = layoutStatusImage(inputsOf(settings, {}), {});
    EXPECT_DOUBLE_EQ(layout.width, 20);
    EXPECT_EQ(layout.imageWidth, 20);
    EXPECT_FALSE(layout.mainIcon);
    EXPECT_EQ(layout.fallbackRing, QRectF(2, 3, 16, 16));
}

TEST(StatusImageLayout, IconSizeIsClampedAndWidthNeverBelow18) {
    struct Case {
        double iconSize;
        double S;
        double width;
    };
    // Icon sizes are clamped to 12...22 and the width is S + 4 but never below 18: 30 gives 22 and
    // 26, while 5 gives 12 and 16, which is raised to 18.
    for (const Case& c : {Case{30, 22, 26}, Case{5, 12, 18}, Case{12, 12, 18}, Case{16, 16, 20}}) {
        const StatusImageLayout layout = layoutStatusImage(inputsOf(iconOnly(c.iconSize), {}), {});
        EXPECT_DOUBLE_EQ(layout.iconSize, c.S) << c.iconSize;
        EXPECT_DOUBLE_EQ(layout.width, c.width) << c.iconSize;
        EXPECT_EQ(layout.mainIcon, QRectF(2, (22 - c.S) / 2, c.S, c.S)) << c.iconSize;
    }
}

TEST(StatusImageLayout, TextAndResourcesFollowTheCursor) {
    QuotaSettings settings;  // main icon, text and resources on; regular spacing
    // Text 25 wide and 14 high, resources 30 wide. The text starts at 2 + 16 + 6 = 24 with y (22 -
    // 14) / 2 less 0.5. The resources start at 24 + 25 + 6 = 55 and span the full 22. The
    // separator follows at 91 and the first application at 98.
    StatusImageMeasurements m{std::string("73%"), 25, 14, 30};
    StatusImageLayout layout = layoutStatusImage(inputsOf(settings, {true}), m);
    EXPECT_EQ(layout.quotaText, QRectF(24, (22 - 14) / 2.0 - 0.5, 25, 14));
    EXPECT_EQ(layout.resources, QRectF(55, 0, 30, 22));
    EXPECT_EQ(layout.separator, QRectF(91, 5, 1, 12));
    EXPECT_EQ(layout.apps[0].icon.x(), 98);
    EXPECT_DOUBLE_EQ(layout.width, 16 + 25 + 30 + 1 + 16 + 6 * 4 + 4);

    // Without the main icon the text, or else the resources, start at the margin.
    settings.showMainIcon = false;
    layout = layoutStatusImage(inputsOf(settings, {}), m);
    EXPECT_EQ(layout.quotaText->x(), 2);
    EXPECT_EQ(layout.resources->x(), 2 + 25 + 6);
    // With no quota text the resources take the first slot, and because something is still shown
    // no fallback ring appears.
    layout = layoutStatusImage(inputsOf(settings, {}), {std::nullopt, 0, 0, 30});
    EXPECT_EQ(layout.resources->x(), 2);
    EXPECT_FALSE(layout.fallbackRing);
}

TEST(StatusImageLayout, DensitySetsBothSpacings) {
    QuotaSettings settings = iconOnly();
    settings.barDensity = BarDensity::compact;
    StatusImageLayout layout = layoutStatusImage(inputsOf(settings, {false, false, false}), {});
    // Compact density: three icons with two 2.5 spacings make 53, and icons step 16 + 2.5 = 18.5.
    // Gaps of 4 give 16 + 1 + 53 + 8 + 4 = 82.
    EXPECT_DOUBLE_EQ(layout.appStripWidth, 3 * 16 + 2 * 2.5);
    EXPECT_DOUBLE_EQ(layout.apps[1].icon.x() - layout.apps[0].icon.x(), 18.5);
    EXPECT_DOUBLE_EQ(layout.width, 16 + 1 + 53 + 2 * 4 + 4);
    EXPECT_EQ(layout.imageWidth, 82);

    // Applications alone: no separator, and the strip starts at the margin.
    settings.showMainIcon = false;
    settings.barDensity = BarDensity::relaxed;
    // Relaxed density with only one application: there is nothing to separate, so the strip sits
    // at the margin and the width is 16 + 4.
    layout = layoutStatusImage(inputsOf(settings, {true}), {});
    EXPECT_FALSE(layout.separator);
    EXPECT_EQ(layout.apps[0].icon, QRectF(2, 4, 16, 16));
    EXPECT_DOUBLE_EQ(layout.width, 20);
}

}  // namespace
}  // namespace halvorn
