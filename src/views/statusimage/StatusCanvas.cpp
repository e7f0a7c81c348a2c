/*
 * Wraps a borrowed painter and turns the image's y-up coordinates into the painter's y-down ones,
 * using the image height. Each fill and draw method saves and restores the painter, so a pen,
 * brush, font, opacity or composition mode set by one call never reaches the next. arc only builds
 * a path; the caller strokes it with its own pen.
 */
#include "statusimage/StatusCanvas.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include "ViewColors.h"
#include "statusimage/StatusTypography.h"

namespace halvorn {

// Only a reference to the painter is kept, so the painter must outlive the canvas; the label
// colour is worked out once from the palette here.
StatusCanvas::StatusCanvas(QPainter& painter, double height, const QPalette& palette)
    : painter_(painter), height_(height), palette_(palette), labelColor_(ViewColors::label(palette)) {}

QRectF StatusCanvas::toDevice(const QRectF& rect) const {
    // Flips a rect's vertical position: with height 22, a rect at y 4 and 14 high has its device
    // top at 22 − 4 − 14 = 4.
    return QRectF(rect.x(), height_ - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF StatusCanvas::toDevice(const QPointF& point) const { return QPointF(point.x(), height_ - point.y()); }

QPainterPath StatusCanvas::arc(const QPointF& centre, double radius, double startDegrees, double endDegrees,
                               bool clockwise) const {
    // Flipping y mirrors the picture back to how it is seen, and the painter's angles are already
    // counted counterclockwise as seen, so angles carry over unchanged.
    double sweep = endDegrees - startDegrees;
    // Normalises the sweep to the direction asked for: from 90 to 0 clockwise gives −90, and from
    // 0 to 360 counterclockwise stays 360, a full circle. Equal angles give a zero sweep and no
    // arc.
    if (clockwise && sweep > 0) sweep -= 360;
    if (!clockwise && sweep < 0) sweep += 360;
    const QPointF c = toDevice(centre);
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // arcMoveTo starts the path on the arc, so no line is drawn to it from the path's origin.
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, sweep);
    return path;
}

void StatusCanvas::fillRect(const QRectF& rect, const QColor& color) const { painter_.fillRect(toDevice(rect), color); }

void StatusCanvas::fillEllipse(const QRectF& rect, const QColor& color) const {
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(color);
    painter_.drawEllipse(toDevice(rect));
    painter_.restore();
}

void StatusCanvas::fillRoundedRect(const QRectF& rect, double radius, const QColor& color) const {
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(color);
    painter_.drawRoundedRect(toDevice(rect), radius, radius);
    painter_.restore();
}

void StatusCanvas::drawText(const std::string& text, const QRectF& rect, const QFont& font, const QColor& color) const {
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(color);
    const QRectF box = toDevice(rect);
    for (const StatusTypography::TextRun& run : StatusTypography::setLine(text, font)) {
        // Each run is centred by its advance within the width of its slot: a slot 8 wide and an
        // advance of 6 shifts the run by 1, which keeps digits in fixed columns.
        const double x = box.left() + run.x + (run.width - run.advance) / 2;
        painter_.drawText(QRectF(x, box.top(), run.advance, box.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, run.text);
    }
    painter_.restore();
}

void StatusCanvas::drawImage(const QImage& image, const QRectF& rect, double opacity) const {
    // A null image draws nothing and leaves the painter untouched.
    if (image.isNull()) return;
    painter_.save();
    painter_.setOpacity(opacity);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.drawImage(toDevice(rect), image);
    painter_.restore();
}

}  // namespace halvorn
