/*
 * Maps points given in device pixels back to logical coordinates. It finds the first screen whose
 * scaled area contains the point and divides the offset from that screen's corner by the screen's
 * ratio.
 */
#include "sni/DevicePixels.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

namespace halvorn {

QPoint logicalFromDevicePixels(QPoint device, const QList<ScreenScale>& screens) {
    for (const ScreenScale& screen : screens) {
        // A ratio of zero or less is taken as 1, so the division below never divides by it.
        const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
        const QPoint origin = screen.geometry.topLeft();
        const QRect deviceArea(origin, QSize(static_cast<int>(std::lround(screen.geometry.width() * ratio)),
                                             static_cast<int>(std::lround(screen.geometry.height() * ratio))));
        if (!deviceArea.contains(device)) continue;
        // E.g. ratio 2, origin (1920,0), device (2000,10): the offset (80,10) becomes (40,5),
        // giving (1960,5). floor keeps both halves of a device pixel pair on the same logical
        // pixel.
        const QPoint offset = device - origin;
        return origin + QPoint(static_cast<int>(std::floor(offset.x() / ratio)),
                               static_cast<int>(std::floor(offset.y() / ratio)));
    }
    return device;
}

QPoint logicalFromDevicePixels(QPoint device) {
    QList<ScreenScale> screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        screens << ScreenScale{screen->geometry(), screen->devicePixelRatio()};
    }
    return logicalFromDevicePixels(device, screens);
}

}  // namespace halvorn
