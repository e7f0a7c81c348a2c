/*
 * Paints one sidebar tab by hand: a symbol and a title placed from fixed insets, drawn over an
 * accent-tinted fill and the focus ring. The title and symbol both come from info(tab).
 * setSelected repaints and calls notifyChoiceChanged only when the state actually changes.
 */
#include "SidebarTabButton.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "ControlAccessibility.h"
#include "QtText.h"
#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/KeyboardFocus.h"
#include "symbols/SymbolImages.h"

namespace halvorn {

namespace {

constexpr double fontSize = 12.5;
constexpr double symbolBox = 18;
constexpr double spacing = 8;
constexpr double horizontalInset = 10;
constexpr double verticalInset = 8;
constexpr double cornerRadius = 11;

}  // namespace

SidebarTabButton::SidebarTabButton(ManagerTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
    // The title from info(tab) is translated in the Console context.
    setText(QCoreApplication::translate("Console", info(tab).title.data()));
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarTabButton::setSelected(bool selected) {
    // Returning when nothing changes skips the repaint and the notifyChoiceChanged call.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
    notifyChoiceChanged(this);
}

QSize SidebarTabButton::sizeHint() const {
    // The hint always measures with the semibold weight, so it does not change with selection and
    // leaves room for the selected title.
    const QFontMetricsF metrics(systemFont(fontSize, FontWeight::semibold, this));
    // Worked example: two insets of 10, the 18-wide symbol box and 8 of spacing give 46, plus the
    // title's advance; a 40.2 advance makes 86.2, which rounds up to 87.
    const double width = 2 * horizontalInset + symbolBox + spacing + metrics.horizontalAdvance(text());
    // The height is 16 for the two insets plus the larger of the font's line height and 12.5.
    const double height = 2 * verticalInset + std::max(metrics.height(), fontSize);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void SidebarTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewColors::withAlpha(ViewColors::accent(pal), 0.18));
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    // The focus ring is drawn after the selection fill and before the symbol and text, so both
    // stay on top.
    paintFocusRing(painter, *this, QRectF(rect()), cornerRadius);
    const QColor color = ViewColors::label(pal);
    double x = horizontalInset;
    // The symbol box is fontSize tall and centred vertically, in line with the text.
    const QRectF symbolRect(x, (height() - fontSize) / 2, symbolBox, fontSize);
    SymbolImages::draw(painter, info(tab_).symbolName, symbolRect, FontWeight::medium, color);
    x += symbolBox + spacing;
    painter.setFont(systemFont(fontSize, selected_ ? FontWeight::semibold : FontWeight::medium, this));
    painter.setPen(color);
    // The text rectangle starts after the symbol box and spacing and stops short of the trailing
    // inset.
    painter.drawText(QRectF(x, 0, width() - x - horizontalInset, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace halvorn
