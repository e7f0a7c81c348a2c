/*
 * Draws a named symbol, with no frame, centred in a fixed square of `side` pixels. It uses the
 * capsule's secondary text colour, and the full label colour while pressed.
 */
#include "capsule/CapsuleSymbolButton.h"

#include <QPainter>

#include "ViewColors.h"
#include "capsule/CapsuleView.h"
#include "symbols/SymbolImages.h"

namespace halvorn {

CapsuleSymbolButton::CapsuleSymbolButton(std::string symbolName, double pointSize, FontWeight weight, QWidget* parent)
    : QAbstractButton(parent), symbolName_(std::move(symbolName)), pointSize_(pointSize), weight_(weight) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
}

void CapsuleSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor color = CapsuleView::secondaryText(palette());
    if (isDown()) color = ViewColors::label(palette());
    // The glyph is the point size high and as wide as the symbol's aspect ratio gives, or square
    // when the ratio is unknown. A 10.5-point symbol of ratio 1.2 gets a 12.6 x 10.5 box at (3.7,
    // 4.75).
    const double ratio = SymbolImages::aspectRatio(symbolName_).value_or(1.0);
    const QSizeF glyph(pointSize_ * ratio, pointSize_);
    const QRectF box((side - glyph.width()) / 2, (side - glyph.height()) / 2, glyph.width(), glyph.height());
    SymbolImages::draw(painter, symbolName_, box, weight_, color);
}

}  // namespace halvorn
