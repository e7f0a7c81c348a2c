/*
 * Draws a capsule badge whose text and colour are set together through setContent. The size hint
 * measures the text in the 10 pt semibold font plus fixed insets. Painting uses that same font,
 * fills a 14% alpha capsule of the colour and centres the text in the full colour.
 */
#include "popover/CalibrationBadge.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ViewColors.h"
#include "ViewFonts.h"

namespace halvorn {

namespace {

constexpr double horizontalInset = 6.5;
constexpr double verticalInset = 1.5;

}  // namespace

CalibrationBadge::CalibrationBadge(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CalibrationBadge::setContent(const QString& text, const QColor& color) {
    text_ = text;
    color_ = color;
    // The width depends on the text, so the layout is asked to re-query the size hint as well as
    // repaint.
    updateGeometry();
    update();
}

QSize CalibrationBadge::sizeHint() const {
    const QFontMetricsF metrics(systemFont(10, FontWeight::semibold, this));
    // Both sides are rounded up. A 40.2 px advance gives ceil(40.2 + 13) = 54 wide, and a 12.5 px
    // line gives ceil(12.5 + 3) = 16 high.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 2 * horizontalInset)),
            static_cast<int>(std::ceil(metrics.height() + 2 * verticalInset))};
}

void CalibrationBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewColors::withAlpha(color_, 0.14));
    // A radius of half the height turns the short ends into semicircles.
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setFont(systemFont(10, FontWeight::semibold, this));
    painter.setPen(color_);
    painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace halvorn
