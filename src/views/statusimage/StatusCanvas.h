#pragma once

#include <string>

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

class QPainter;
class QImage;

namespace halvorn {

// The drawing context of the status image. Callers give every position in the image's own
// coordinates (origin at the lower-left corner, y up); this is the one place where they are
// turned into the painter's (origin at the top-left, y down). It also carries the palette the
// image is rendered for, which gives the label colour and the signal colours.
class StatusCanvas {
public:
    StatusCanvas(QPainter& painter, double height, const QPalette& palette);

    QPainter& painter() const { return painter_; }
    const QPalette& palette() const { return palette_; }
    const QColor& labelColor() const { return labelColor_; }

    QRectF toDevice(const QRectF& rect) const;
    QPointF toDevice(const QPointF& point) const;

    // A circular arc from `startDegrees` to `endDegrees` (0 at three o'clock, 90 at twelve),
    // clockwise or not as seen in the image.
    QPainterPath arc(const QPointF& centre, double radius, double startDegrees, double endDegrees,
                     bool clockwise) const;

    void fillRect(const QRectF& rect, const QColor& color) const;
    void fillEllipse(const QRectF& rect, const QColor& color) const;
    void fillRoundedRect(const QRectF& rect, double radius, const QColor& color) const;
    // Draws the text with the lower-left corner of its layout box at `rect`'s lower-left corner,
    // set with tabular digits as StatusTypography::setLine() places them.
    void drawText(const std::string& text, const QRectF& rect, const QFont& font, const QColor& color) const;
    void drawImage(const QImage& image, const QRectF& rect, double opacity) const;

private:
    QPainter& painter_;
    double height_;
    QPalette palette_;
    QColor labelColor_;
};

}  // namespace halvorn
