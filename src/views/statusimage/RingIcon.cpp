/*
 * Draws the quota ring: a full opaque track, an arc of the remaining ratio starting at twelve
 * o'clock and running clockwise, coloured by thresholds, and a blue dot while activity is running.
 * The track and arc share one pen width and radius, worked out from the rect's width.
 */
#include <algorithm>

#include <QPainter>
#include <QPen>

#include "ViewColors.h"
#include "statusimage/StatusCanvas.h"
#include "statusimage/StatusImageDrawing.h"

namespace halvorn {

// Boundaries: 0.2 exactly is amber, 0.5 exactly is still amber, only above 0.5 is green; over
// quota is red at any ratio.
QColor ringArcColor(double ratio, bool isOverQuota) {
    if (ratio < 0.2 || isOverQuota) return ViewColors::srgb(0.98, 0.34, 0.38);
    if (ratio <= 0.5) return ViewColors::srgb(0.98, 0.70, 0.16);
    return ViewColors::srgb(0.12, 0.84, 0.68);
}

// Opaque, three fifths of the way from the window colour to the label colour: a tray blends
// see-through icon pixels badly, and a translucent bar (Plasma's) is lighter than the palette's
// window, so halfway read under 3:1 there.
QColor ringTrackColor(const QPalette& palette) {
    const QColor label = ViewColors::label(palette);
    const QColor window = palette.color(QPalette::Window);
    // A white label on a black window gives 0.6 per channel; fromRgbF's alpha is 1, so the result
    // is opaque.
    const auto mix = [](double l, double w) { return 0.6 * l + 0.4 * w; };
    return QColor::fromRgbF(mix(label.redF(), window.redF()), mix(label.greenF(), window.greenF()),
                            mix(label.blueF(), window.blueF()));
}

void drawRingIcon(const StatusCanvas& canvas, const QRectF& rect, const DisplayFigures& figures) {
    QPainter& painter = canvas.painter();
    const QPointF centre = rect.center();
    const double width = rect.width();
    // The stroke is 13% of the width but at least 1.6, and the radius keeps it inside the rect:
    // width 18 gives a 2.34 line and radius 9 − 1.638 = 7.362.
    const double lineWidth = std::max(0.13 * width, 1.6);
    const double radius = std::max(0.5 * width - 0.7 * lineWidth, 3.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ringTrackColor(canvas.palette()), lineWidth));
    painter.drawPath(canvas.arc(centre, radius, 0, 360, false));

    // Ratios above 1 are held to 1; one at or below 0.01, negatives included, shows the track
    // alone.
    const double ratio = figures.remainingRatio >= 1 ? 1 : figures.remainingRatio;
    if (ratio > 0.01) {
        QPen pen(ringArcColor(ratio, figures.isOverQuota), lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Ends at 90 − 360 × ratio going clockwise: 0.25 ends at 0, a quarter from twelve to three
        // o'clock.
        painter.drawPath(canvas.arc(centre, radius, 90, 90 - 360 * ratio, true));
    }
    painter.restore();

    if (figures.isActivelyRunning) {
        // The dot is 20% of the width, at least 2.6, centred on the ring.
        const double d = std::max(0.2 * width, 2.6);
        canvas.fillEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d), ViewColors::srgb(0.18, 0.68, 0.98));
    }
}

}  // namespace halvorn
