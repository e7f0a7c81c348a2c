/*
 * Draws one selectable symbol as a fixed 34 x 34 keyboard-operable button. The rounded box takes a
 * faint label tint, or an accent tint with an accent outline while selected, and the symbol's
 * glyph is drawn centred on top.
 */
#include "console/SymbolCell.h"

#include <QPainter>

#include "ControlAccessibility.h"
#include "ViewColors.h"
#include "components/KeyboardFocus.h"
#include "symbols/SymbolImages.h"

namespace halvorn {

SymbolCell::SymbolCell(std::string symbol, QWidget* parent) : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setObjectName(QString::fromStdString(symbol_));
    setToolTip(QString::fromStdString(symbol_));
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    setFixedSize(side, side);
}

void SymbolCell::setSelected(bool selected) {
    // Returns early when nothing changes, so no repaint and no choice-changed notification go out
    // for a repeated value.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
    notifyChoiceChanged(this);
}

QSize SymbolCell::sizeHint() const { return {side, side}; }

void SymbolCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor accent = ViewColors::accent(pal);
    // A 1.2 px pen is centred on the path, so insetting by half of it (0.6) keeps the outline
    // inside the widget.
    const QRectF box(0.6, 0.6, side - 1.2, side - 1.2);  // room for the outline
    painter.setBrush(selected_ ? ViewColors::withAlpha(accent, 0.22)
                               : ViewColors::withAlpha(ViewColors::label(pal), 0.06));
    painter.setPen(selected_ ? QPen(accent, 1.2) : Qt::NoPen);
    painter.drawRoundedRect(box, 9, 9);
    // The focus ring goes in before the glyph so the glyph stays on top of it.
    paintFocusRing(painter, *this, QRectF(rect()), 9);
    // The glyph at 15 points, centred.
    const double glyph = 15;
    // With side 34 and a 15 pt glyph the box starts at (34 - 15) / 2 = 9.5 on both axes.
    const QRectF glyphBox((side - glyph) / 2, (side - glyph) / 2, glyph, glyph);
    SymbolImages::draw(painter, symbol_, glyphBox, FontWeight::medium, ViewColors::label(pal));
}

}  // namespace halvorn
