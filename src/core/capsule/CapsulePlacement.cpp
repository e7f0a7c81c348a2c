/*
 * Computes the capsule's width from which parts the settings show and how many app icons it holds.
 * It then places a rectangle of that size by its top-right corner and moves it back inside one
 * screen's usable area. sizeKey reduces a size to whole numbers for comparison, and
 * frameForTopRight turns an anchor into a rectangle for clampToVisibleScreen.
 */
#include "capsule/CapsulePlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvorn::CapsulePlacement {

namespace {

// Fixed text widths per format; the trailing return covers a value outside the enum.
double quotaTextWidth(QuotaBarFormat format) {
    switch (format) {
        case QuotaBarFormat::remainingPercent: return 42;
        case QuotaBarFormat::actualTokens: return 52;
        case QuotaBarFormat::both: return 88;
    }
    return 42;
}

// Integer part, held to what an int64 holds (a size is never near that, but never undefined).
int64_t integerPart(double value) {
    // NaN and infinities give 0; other values are truncated toward zero and clamped within ±9e18
    // before the cast, so the conversion is always defined.
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
}

// In screen order, the first usable area sharing some area with `rect` wins; a main index past the
// end is ignored.
const ScreenRect* chosenScreen(const ScreenRect& rect, const ScreenArrangement& screens) {
    for (const ScreenRect& frame : screens.visibleFrames) {
        if (frame.intersects(rect)) return &frame;
    }
    if (screens.mainScreen && *screens.mainScreen < screens.visibleFrames.size()) {
        return &screens.visibleFrames[*screens.mainScreen];
    }
    if (!screens.visibleFrames.empty()) return &screens.visibleFrames.front();
    return nullptr;
}

}  // namespace

CapsuleSize computeWidthAndHeight(const QuotaSettings& settings, size_t visibleAppCount) {
    const double s = settings.clampedIconSize();
    double width = 28;
    if (settings.showMainIcon) width += s + 8;
    if (settings.showQuotaInBar) width += quotaTextWidth(settings.quotaBarFormat);
    if (settings.showResourcesInBar) width += 84;
    // With icon size 20, main icon, percent text and two apps: 28 + 28 + 42 + (24 × 2 + 14) + 44 =
    // 204, inside 180..580.
    if (visibleAppCount > 0) width += (s + 4) * static_cast<double>(visibleAppCount) + 14;
    width += 44;
    return {std::clamp(width, minimumWidth, maximumWidth), capsuleHeight};
}

std::string sizeKey(CapsuleSize size) {
    return std::to_string(integerPart(size.width)) + "x" + std::to_string(integerPart(size.height));
}

ScreenPoint defaultTopRightAnchor(const ScreenArrangement& screens) {
    ScreenRect frame{0, 0, 1440, 900};
    if (screens.mainScreen && *screens.mainScreen < screens.visibleFrames.size()) {
        frame = screens.visibleFrames[*screens.mainScreen];
    } else if (!screens.visibleFrames.empty()) {
        frame = screens.visibleFrames.front();
    }
    return {frame.maxX() - 16, frame.maxY() - 10};
}

ScreenRect frameForTopRight(ScreenPoint anchor, CapsuleSize size) {
    return {anchor.x - size.width, anchor.y - size.height, size.width, size.height};
}

ScreenRect clampToVisibleScreen(ScreenRect rect, const ScreenArrangement& screens) {
    const ScreenRect* screen = chosenScreen(rect, screens);
    if (screen == nullptr) return rect;
    const ScreenRect& v = *screen;
    if (rect.maxX() > v.maxX() - screenMargin) rect.x = v.maxX() - screenMargin - rect.width;
    if (rect.minX() < v.minX() + screenMargin) rect.x = v.minX() + screenMargin;
    if (rect.maxY() > v.maxY() - screenMargin) rect.y = v.maxY() - screenMargin - rect.height;
    if (rect.minY() < v.minY() + screenMargin) rect.y = v.minY() + screenMargin;
    return rect;
}

}  // namespace halvorn::CapsulePlacement
