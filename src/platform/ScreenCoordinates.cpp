/*
 * Converts rectangles between the capsule's y-up frame, whose origin is the primary screen's
 * lower-left corner, and the toolkit's y-down global frame, rounding only on the way to the
 * toolkit.
 */
#include "ScreenCoordinates.h"

#include <cmath>

namespace halvorn {

QRect ScreenCoordinates::toGlobal(const ScreenRect& rect) const {
    const double left = rect.x + originX();
    // With the primary at y 0 and 1080 high, a capsule rectangle from 0 to 100 gets toolkit top
    // 980.
    const double top = originY() - rect.maxY();
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
            static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height))};
}

ScreenRect ScreenCoordinates::fromGlobal(const QRect& rect) const {
    const double width = rect.width();
    const double height = rect.height();
    return {rect.x() - originX(), originY() - (static_cast<double>(rect.y()) + height), width, height};
}

}  // namespace halvorn
