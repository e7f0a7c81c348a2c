#include "components/WindowShadow.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace halvorn {

QMargins WindowShadow::margins() const {
    const int side = static_cast<int>(std::ceil(blur));
    return {side, static_cast<int>(std::ceil(std::max(0.0, blur - offsetY))), side,
            static_cast<int>(std::ceil(blur + offsetY))};
}

QImage WindowShadow::render(const QPainterPath& shape, QSize size, double devicePixelRatio) const {
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const int steps = static_cast<int>(std::ceil(blur));
    if (steps <= 0 || opacity <= 0 || shape.isEmpty()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    outside.addRect(QRectF(QPointF(0, 0), QSizeF(size)));
    painter.setClipPath(outside.subtracted(shape));
    const QPainterPath moved = shape.translated(0, offsetY);
    // Nested strokes of one faint colour: a point at distance d from the edge lies under every
    // stroke wider than 2d, so the darkness falls off evenly to nothing at `blur`.
    const double each = 1 - std::pow(1 - opacity, 1.0 / steps);
    for (int i = steps; i >= 1; --i) {
        painter.strokePath(moved, QPen(QColor::fromRgbF(0, 0, 0, static_cast<float>(each)), 2.0 * i, Qt::SolidLine,
                                       Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(moved, QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)));
    return image;
}

}  // namespace halvorn
