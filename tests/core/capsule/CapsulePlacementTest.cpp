/*
 * Tests CapsulePlacement's geometry. It covers the capsule width derived from the settings and the
 * number of apps, the size key, the default anchor near the main screen's top-right corner, the
 * frame built from that anchor, and clamping a frame onto a screen. The y axis grows upward: a
 * screen's top is its y plus its height, and a frame's y is its bottom edge.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capsule/CapsulePlacement.h"

namespace halvorn {
namespace {

using CapsulePlacement::CapsuleSize;

// With the main icon, the quota and the resources all hidden, only the fixed parts and any apps
// remain.
QuotaSettings allOff() {
    QuotaSettings settings;
    settings.showMainIcon = false;
    settings.showQuotaInBar = false;
    settings.showResourcesInBar = false;
    return settings;
}

TEST(CapsulePlacementTest, WidthFollowsTheShownItems) {
    struct Case {
        std::string name;
        QuotaSettings settings;
        size_t apps;
        double width;
    };
    QuotaSettings standard;  // icon 16, main icon, percent, resources
    QuotaSettings tokens = standard;
    tokens.quotaBarFormat = QuotaBarFormat::actualTokens;
    QuotaSettings both = standard;
    both.quotaBarFormat = QuotaBarFormat::both;
    QuotaSettings large = standard;
    large.iconSize = 30;  // drawn at 22
    QuotaSettings small = standard;
    small.iconSize = 4;  // drawn at 12
    QuotaSettings iconOnly = allOff();
    iconOnly.showMainIcon = true;
    iconOnly.iconSize = 22;
    // The numbers in the comments add up the parts of each width. Widths below 180 are raised to
    // 180 and widths above 580 are held at 580, while the height is 54 throughout.
    const std::vector<Case> cases = {
        {"three apps", standard, 3, 296},      // 28 + 24 + 42 + 84 + 74 + 44
        {"no apps", standard, 0, 222},         // 28 + 24 + 42 + 84 + 44
        {"tokens", tokens, 0, 232},            // 52 for the token count
        {"both", both, 0, 268},                // 88 for both
        {"everything off", allOff(), 0, 180},  // 72 raised to the minimum
        {"many apps", standard, 30, 580},      // held to the maximum
        {"icon size held to 22", large, 1, 28 + 30 + 42 + 84 + 40 + 44},
        {"icon size held to 12", small, 2, 28 + 20 + 42 + 84 + 46 + 44},
        {"icon alone", iconOnly, 0, 180},  // 28 + 30 + 44 = 102
        {"just above the minimum", allOff(), 6, 28 + 134 + 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CapsulePlacement::computeWidthAndHeight(c.settings, c.apps), (CapsuleSize{c.width, 54}));
    }
}

TEST(CapsulePlacementTest, SizeKeyTakesTheIntegerParts) {
    EXPECT_EQ(CapsulePlacement::sizeKey({296, 54}), "296x54");
    // The key truncates each dimension rather than rounding it: 292.9 gives 292 and 54.5 gives 54.
    EXPECT_EQ(CapsulePlacement::sizeKey({292.9, 54.5}), "292x54");
}

TEST(CapsulePlacementTest, DefaultAnchorIsNearTheMainScreensTopRight) {
    struct Case {
        std::string name;
        ScreenArrangement screens;
        ScreenPoint anchor;
    };
    // The anchor sits 16 left of a screen's right edge and 10 below its top. For the right screen
    // that is 1920 + 1280 - 16 = 3184 and -200 + 1024 - 10 = 814.
    const ScreenRect left{0, 0, 1920, 1050};         // a 30-high panel at the top
    const ScreenRect right{1920, -200, 1280, 1024};  // lower, to the right
    const std::vector<Case> cases = {
        {"main screen", {{left, right}, 0}, {1904, 1040}},
        {"main screen second in the list", {{left, right}, 1}, {3184, 814}},
        {"no main screen: the first", {{right, left}, std::nullopt}, {3184, 814}},
        {"a main index past the list: the first", {{left}, 3}, {1904, 1040}},
        {"no screens", {}, {1424, 890}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CapsulePlacement::defaultTopRightAnchor(c.screens), c.anchor);
    }
}

TEST(CapsulePlacementTest, FrameGrowsLeftAndDownFromTheAnchor) {
    // The frame extends its width to the left and its height downward: 1904 - 296 = 1608 and 1040
    // - 54 = 986.
    EXPECT_EQ(CapsulePlacement::frameForTopRight({1904, 1040}, {296, 54}), (ScreenRect{1608, 986, 296, 54}));
}

TEST(CapsulePlacementTest, ClampKeepsTheRectangleInsideAScreenWithMargins) {
    struct Case {
        std::string name;
        ScreenRect rect;
        ScreenArrangement screens;
        ScreenRect expected;
    };
    const ScreenRect main{0, 0, 1920, 1050};
    const ScreenRect side{1920, 0, 1280, 1024};
    const ScreenArrangement one{{main}, 0};
    const ScreenArrangement two{{main, side}, 0};
    // Clamping keeps a margin of 6. On the main screen the right limit is 1920 - 6 - 296 = 1618
    // and the top limit is 1050 - 6 - 54 = 990. When a frame is too big to fit, the left and
    // bottom margins win. The frame goes to the first screen it overlaps. A frame overlapping no
    // screen is pulled onto the main screen, or onto the first screen when none is marked main;
    // sharing only an edge does not count as overlap.
    const std::vector<Case> cases = {
        {"inside stays", {1000, 500, 296, 54}, one, {1000, 500, 296, 54}},
        {"default corner is inside", {1608, 986, 296, 54}, one, {1608, 986, 296, 54}},
        {"past the right edge", {1700, 500, 296, 54}, one, {1618, 500, 296, 54}},
        {"past the left edge", {-100, 500, 296, 54}, one, {6, 500, 296, 54}},
        {"past the top", {100, 1020, 296, 54}, one, {100, 990, 296, 54}},
        {"past the bottom", {100, -20, 296, 54}, one, {100, 6, 296, 54}},
        {"wider than the screen: against the left", {0, 0, 2000, 54}, one, {6, 6, 2000, 54}},
        {"taller than the screen: against the bottom", {100, 0, 296, 1100}, one, {100, 6, 296, 1100}},
        {"on the second screen", {3000, 980, 296, 54}, two, {2898, 964, 296, 54}},
        {"first overlapping screen in list order", {1800, 500, 296, 54}, two, {1618, 500, 296, 54}},
        {"on a disconnected screen: pulled onto the main one", {-1500, 300, 296, 54}, two, {6, 300, 296, 54}},
        {"far above everything", {500, 3000, 296, 54}, two, {500, 990, 296, 54}},
        {"touching an edge only is no overlap",
         {3200, 500, 296, 54},
         {{main, side}, std::nullopt},
         {1618, 500, 296, 54}},
        {"no screens: unchanged", {-5000, 7, 296, 54}, {}, {-5000, 7, 296, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole rectangle is compared, so the clamp must also leave the width and height
        // unchanged.
        EXPECT_EQ(CapsulePlacement::clampToVisibleScreen(c.rect, c.screens), c.expected);
    }
}

}  // namespace
}  // namespace halvorn
