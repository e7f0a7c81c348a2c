#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace halvorn {

// One screen as Qt gives it: logical geometry and its device pixel ratio.
struct ScreenScale {
    QRect geometry;
    double devicePixelRatio = 1;
};

// A point in device pixels, as hosts pass it over the bus, in the logical coordinates of the
// screen that holds it. A screen's device-pixel area starts at the same top-left corner as its
// logical one and is devicePixelRatio times as large. A point on no screen is kept as it is.
QPoint logicalFromDevicePixels(QPoint device, const QList<ScreenScale>& screens);
// The same with the application's screens.
QPoint logicalFromDevicePixels(QPoint device);

}  // namespace halvorn
