/*
 * Draws a one-row usage meter: a title at the left and a tabular value at the right on a shared
 * header line, with a rounded bar below. sizeHint and paintEvent measure the same two fonts, so
 * the height asked for matches what is drawn. fillWidth and fillColor are static, so the bar's
 * geometry and colour can be worked out without a widget.
 */
#include "components/ResourceBarRow.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "TabularDigits.h"
#include "ViewColors.h"
#include "ViewFonts.h"

namespace halvorn {

namespace {

// Bar thickness in points; the rounded ends use half of it as their radius.
constexpr double barHeight = 4.5;
constexpr double rowSpacing = 4;

}  // namespace

ResourceBarRow::ResourceBarRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ResourceBarRow::setContent(const QString& title, const QString& valueText, double ratio, const QColor& tint) {
    title_ = title;
    valueText_ = valueText;
    ratio_ = ratio;
    tint_ = tint;
    updateGeometry();
    update();
}

// Clamps the ratio to 0...1 and scales it to the track: 0.5 of 200 gives 100, and 0 gives the
// 4-point minimum. A track only 3 wide gives 3, because the outer min caps that minimum at the
// width.
double ResourceBarRow::fillWidth(double ratio, double width) {
    double f = ratio;
    if (!(ratio >= 0)) f = 0;  // negative, or not a number
    if (ratio >= 1) f = 1;
    return std::min(std::max(4.0, f * width), width);
}

QColor ResourceBarRow::fillColor(double ratio, const QColor& tint, const QPalette& palette) {
    // Checked from the top down, so 0.9 is red, 0.7 is orange, and exactly 0.85 is still orange.
    if (ratio > 0.85) return ViewColors::systemRed(palette);
    if (ratio > 0.65) return ViewColors::systemOrange(palette);
    return tint;
}

QSize ResourceBarRow::sizeHint() const {
    const QFontMetricsF title(systemFont(10.5, FontWeight::medium, this));
    const QFontMetricsF value(systemFont(11, FontWeight::semibold, this));
    const double header = std::max(title.height(), value.height());
    // Title, an 8-point gap, then the value measured tabularly, as it is drawn.
    const double width = title.horizontalAdvance(title_) + 8 + TabularDigits::width(valueText_, value);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(header + rowSpacing + barHeight))};
}

// Lets the row narrow to 40 while keeping the full height of header and bar.
QSize ResourceBarRow::minimumSizeHint() const { return {40, sizeHint().height()}; }

void ResourceBarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = systemFont(10.5, FontWeight::medium, this);
    const QFont valueFont = systemFont(11, FontWeight::semibold, this);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF valueMetrics(valueFont);
    const double header = std::max(titleMetrics.height(), valueMetrics.height());
    const double w = width();

    // Both texts centred on the header line.
    painter.setFont(titleFont);
    painter.setPen(ViewColors::secondaryLabel(palette()));
    painter.drawText(QRectF(0, (header - titleMetrics.height()) / 2, w, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title_);
    painter.setFont(valueFont);
    painter.setPen(ViewColors::label(palette()));
    // The value is a figure: tabular, so it keeps its place as it changes.
    TabularDigits::draw(painter, valueMetrics,
                        QRectF(0, (header - valueMetrics.height()) / 2, w, valueMetrics.height()),
                        Qt::AlignRight | Qt::AlignVCenter, valueText_);

    const double top = header + rowSpacing;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewColors::withAlpha(ViewColors::label(palette()), 0.08));
    painter.drawRoundedRect(QRectF(0, top, w, barHeight), barHeight / 2, barHeight / 2);
    painter.setBrush(fillColor(ratio_, tint_, palette()));
    // The fill is drawn after the faint track, so it covers the track's leading part.
    painter.drawRoundedRect(QRectF(0, top, fillWidth(ratio_, w), barHeight), barHeight / 2, barHeight / 2);
}

}  // namespace halvorn
