#pragma once

#include <cstddef>
#include <string>

#include "capsule/ScreenGeometry.h"
#include "model/QuotaSettings.h"

// The floating capsule's size and place: plain arithmetic on the settings and the screens, so
// the window code only applies what these return.
namespace halvorn::CapsulePlacement {

struct CapsuleSize {
    double width = 0;
    double height = 0;

    bool operator==(const CapsuleSize&) const = default;
};

constexpr double minimumWidth = 180;
constexpr double maximumWidth = 580;
constexpr double capsuleHeight = 54;
constexpr double screenMargin = 6;

// The panel's size for these settings with `visibleAppCount` applications in the bar.
CapsuleSize computeWidthAndHeight(const QuotaSettings& settings, size_t visibleAppCount);

// "296x54": the integer parts of the size; the panel is placed again only when this changes.
std::string sizeKey(CapsuleSize size);

// 16 left of and 10 below the top-right corner of the main screen's usable area (the first
// screen's without a main one; a 1440 x 900 screen without any).
ScreenPoint defaultTopRightAnchor(const ScreenArrangement& screens);

// The rectangle of `size` whose top-right corner is `anchor`.
ScreenRect frameForTopRight(ScreenPoint anchor, CapsuleSize size);

// Moves `rect`, never resizing it, inside the usable area of the first screen it overlaps (else
// the main screen, else the first), 6 from each edge; right before left and top before bottom,
// so a rectangle too large ends up against the left and bottom margins. Unchanged without screens.
ScreenRect clampToVisibleScreen(ScreenRect rect, const ScreenArrangement& screens);

}  // namespace halvorn::CapsulePlacement
