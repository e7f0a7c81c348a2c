/*
 * Paints a fixed-size quota ring: a faint full circle, the arc from paintQuotaArc over it, and the
 * centred percent and caption. centreText finds the percent's font size, and paintEvent and both
 * ink queries call it, so what is measured is what is drawn. setState only stores its inputs and
 * repaints.
 */
#include "components/SpecularRingGauge.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include "TabularDigits.h"
#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/QuotaArc.h"
#include "model/StatusFigures.h"

namespace halvorn {

namespace {

// Vertical gap, in points, between the percent's line box and the caption's.
constexpr double textSpacing = 0.5;
constexpr double captionFontSize = 9.5;
// Kept clear between the ink and the stroke, so the two never touch after antialiasing.
constexpr double strokeClearance = 1.0;

// The ink of `text` drawn centred in `box`, with tabular digits where `tabular`.
QRectF inkIn(const QRectF& box, const QFont& font, const QString& text, const QPaintDevice* device, bool tabular) {
    // The ink rectangle comes relative to the pen at the baseline. Shifting it by the centred pen
    // start, and by the baseline of a line box centred in `box`, puts it in widget coordinates.
    const QFontMetricsF metrics(font, device);
    const QRectF ink = tabular ? TabularDigits::tightBoundingRect(text, metrics) : metrics.tightBoundingRect(text);
    const double x =
        box.center().x() - (tabular ? TabularDigits::width(text, metrics) : metrics.horizontalAdvance(text)) / 2;
    const double baseline = box.center().y() - metrics.height() / 2 + metrics.ascent();
    return ink.translated(x, baseline);
}

// True when all four corners lie within `radius` of `centre`; since a circle is convex, the whole
// rectangle then does too.
bool insideCircle(const QRectF& rect, const QPointF& centre, double radius) {
    for (const QPointF& corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        if (std::hypot(corner.x() - centre.x(), corner.y() - centre.y()) > radius) return false;
    }
    return true;
}

}  // namespace

SpecularRingGauge::SpecularRingGauge(double size, QWidget* parent) : QWidget(parent), size_(size) {
    // Rounded up so a fractional size still fits: 72.5 gives a 73 by 73 widget.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void SpecularRingGauge::setState(double remainingRatio, bool isOverQuota, const StatusTheme& theme) {
    remainingRatio_ = remainingRatio;
    isOverQuota_ = isOverQuota;
    theme_ = theme;
    update();
}

QString SpecularRingGauge::percentText() const {
    return QString::number(StatusFigures::clampedPercent(remainingRatio_)) + QStringLiteral("%");
}

QString SpecularRingGauge::captionText() const {
    return isOverQuota_ ? QCoreApplication::translate("Components", "超额")
                        : QCoreApplication::translate("Components", "剩余");
}

QColor SpecularRingGauge::captionColor() const {
    // Over quota the caption takes the theme's primary colour, otherwise the secondary label
    // colour.
    return isOverQuota_ ? theme_.primary : ViewColors::secondaryLabel(palette());
}

SpecularRingGauge::CentreText SpecularRingGauge::centreText() const {
    const QFont captionFont = systemFont(captionFontSize, FontWeight::medium, this);
    const QFontMetricsF captionMetrics(captionFont, this);
    const QPointF centre(size_ / 2, size_ / 2);
    // For the default size of 72: the ring is 66, the inner radius is 33 − 3.25 = 29.75, and the
    // limit is 28.75 after the clearance.
    const double radius = innerRadius() - strokeClearance;
    const QString widest = QStringLiteral("100%");
    CentreText text;
    text.captionFont = captionFont;
    // Steps of a quarter point down from the nominal size; the smallest is taken if nothing fits.
    for (double points = percentFontSize(); points >= 6; points -= 0.25) {
        text.percentFont = systemFont(points, FontWeight::bold, this);
        const QFontMetricsF percentMetrics(text.percentFont, this);
        const double total = percentMetrics.height() + textSpacing + captionMetrics.height();
        // The stack of percent and caption is centred vertically in the square; both boxes span
        // the full width.
        const double top = (size_ - total) / 2;
        text.percentBox = QRectF(0, top, size_, percentMetrics.height());
        text.captionBox = QRectF(0, top + percentMetrics.height() + textSpacing, size_, captionMetrics.height());
        if (insideCircle(inkIn(text.percentBox, text.percentFont, widest, this, true), centre, radius) &&
            insideCircle(inkIn(text.captionBox, captionFont, captionText(), this, false), centre, radius)) {
            break;
        }
    }
    return text;
}

// Each call runs the whole font search again.
QRectF SpecularRingGauge::percentInk(const QString& text) const {
    const CentreText layout = centreText();
    return inkIn(layout.percentBox, layout.percentFont, text, this, true);
}

QRectF SpecularRingGauge::captionInk() const {
    const CentreText layout = centreText();
    return inkIn(layout.captionBox, layout.captionFont, captionText(), this, false);
}

void SpecularRingGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the ring's circle in the widget: the inset is 3 on each side at any size, since the
    // diameter is size − 6.
    const double inset = (size_ - ringDiameter()) / 2;
    const QRectF circle(inset, inset, ringDiameter(), ringDiameter());

    QPen track(ViewColors::withAlpha(ViewColors::label(palette()), 0.09), lineWidth);
    track.setCapStyle(Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    // The arc is drawn after the track, so it lies over it.
    paintQuotaArc(painter, circle, lineWidth, quotaArcFraction(remainingRatio_), theme_);

    const CentreText text = centreText();
    painter.setFont(text.percentFont);
    painter.setPen(ViewColors::label(palette()));
    // The percent is set tabular: it keeps its place in the ring as its digits change.
    TabularDigits::draw(painter, QFontMetricsF(text.percentFont, this), text.percentBox, Qt::AlignCenter,
                        percentText());
    painter.setFont(text.captionFont);
    painter.setPen(captionColor());
    painter.drawText(text.captionBox, Qt::AlignCenter, captionText());
}

}  // namespace halvorn
