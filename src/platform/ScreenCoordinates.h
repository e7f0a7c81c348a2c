#pragma once

#include <QRect>

#include "capsule/ScreenGeometry.h"

namespace halvorn {

// Flips between global toolkit coordinates and the capsule's, given the primary screen's full
// geometry (its lower-left corner is the capsule's origin). Frames are rounded to whole pixels
// on the way to the toolkit.
class ScreenCoordinates {
public:
    explicit ScreenCoordinates(QRect primaryGeometry) : primary_(primaryGeometry) {}

    QRect toGlobal(const ScreenRect& rect) const;
    ScreenRect fromGlobal(const QRect& rect) const;

private:
    double originX() const { return primary_.x(); }
    double originY() const { return static_cast<double>(primary_.y()) + primary_.height(); }

    QRect primary_;
};

}  // namespace halvorn
