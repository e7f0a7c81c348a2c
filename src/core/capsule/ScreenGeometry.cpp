/*
 * Two intervals overlap when each starts before the other ends, on both axes.
 */
#include "capsule/ScreenGeometry.h"

namespace halvorn {

bool ScreenRect::intersects(const ScreenRect& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
}

}  // namespace halvorn
