/*
 * Draws a pill-shaped push button, with an optional symbol before its title, entirely in
 * paintEvent from the palette, hover, pressed state and the prominent flag. The title-font and
 * symbol setters change the width, so they call updateGeometry as well as update. setCircular
 * instead fixes the button to a square. sizeHint and paintEvent measure the symbol and title the
 * same way, so the centred content fits the width the hint asked for.
 */
#include "components/GlassButton.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include "ViewColors.h"
#include "components/GlassStyle.h"
#include "components/KeyboardFocus.h"
#include "symbols/SymbolImages.h"

namespace halvorn {

namespace {

constexpr double symbolGap = 4;

}  // namespace

GlassButton::GlassButton(const QString& title, ControlSize controlSize, QWidget* parent)
    : QAbstractButton(parent), controlSize_(controlSize) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlassButton::setTitleFont(double size, FontWeight weight) {
    titleSize_ = size;
    titleWeight_ = weight;
    updateGeometry();
    update();
}

void GlassButton::setSymbol(std::string name, double size, FontWeight weight, bool secondary) {
    symbol_ = std::move(name);
    symbolSize_ = size;
    symbolWeight_ = weight;
    symbolSecondary_ = secondary;
    updateGeometry();
    update();
}

void GlassButton::setCircular(double side) {
    circleSide_ = side;
    const int s = static_cast<int>(std::ceil(side));
    // A fixed square makes the radius of half the height in paintEvent a full circle.
    setFixedSize(s, s);
}

void GlassButton::setProminent(bool prominent) {
    prominent_ = prominent;
    update();
}

double GlassButton::horizontalPadding() const { return controlSize_ == ControlSize::mini ? 7 : 9; }

double GlassButton::controlHeight() const { return controlSize_ == ControlSize::mini ? 18 : 22; }

QSize GlassButton::sizeHint() const {
    if (circleSide_ > 0) return {static_cast<int>(std::ceil(circleSide_)), static_cast<int>(std::ceil(circleSide_))};
    const QFontMetricsF metrics(systemFont(titleSize_, titleWeight_, this));
    // With a 40-wide title and a 12-point square symbol at regular size, the width is 18 + 40 + 12
    // + 4 = 74.
    double width = 2 * horizontalPadding() + metrics.horizontalAdvance(text());
    if (!symbol_.empty()) {
        width += symbolSize_ * SymbolImages::aspectRatio(symbol_).value_or(1);
        if (!text().isEmpty()) width += symbolGap;
    }
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(std::max(controlHeight(), metrics.height() + 4)))};
}

// Hover is tracked from the hover events that WA_Hover enables, and the event still goes on to the
// base class.
bool GlassButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
            hovered_ = true;
            update();
            break;
        case QEvent::HoverLeave:
            hovered_ = false;
            update();
            break;
        default: break;
    }
    return QAbstractButton::event(event);
}

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(GlassStyle::borderColor(pal), 1));
    if (prominent_) {
        const QColor accent = ViewColors::accent(pal);
        // The accent is darker while pressed and slightly lighter on hover; pressed takes
        // precedence over hover.
        painter.setBrush(isDown() ? accent.darker(115) : (hovered_ ? accent.lighter(108) : accent));
    } else {
        painter.setBrush(GlassStyle::buttonFill(pal, hovered_, isDown()));
    }
    const double radius = shape.height() / 2;
    painter.drawRoundedRect(shape, radius, radius);
    paintFocusRing(painter, *this, shape, radius);

    const QFont font = systemFont(titleSize_, titleWeight_, this);
    const QFontMetricsF metrics(font);
    const double titleWidth = metrics.horizontalAdvance(text());
    const double symbolWidth = symbol_.empty() ? 0 : symbolSize_ * SymbolImages::aspectRatio(symbol_).value_or(1);
    const double gap = (!symbol_.empty() && !text().isEmpty()) ? symbolGap : 0;
    // The symbol, gap and title are centred as one group that starts at x.
    double x = (width() - (symbolWidth + gap + titleWidth)) / 2;
    const QColor textColor = !isEnabled() ? ViewColors::tertiaryLabel(pal)
                             : prominent_ ? QColor(Qt::white)
                                          : ViewColors::label(pal);
    if (!symbol_.empty()) {
        const QRectF box(x, (height() - symbolSize_) / 2, symbolWidth, symbolSize_);
        // A secondary symbol takes the secondary label colour, except on a prominent button, where
        // it keeps the title colour.
        SymbolImages::draw(painter, symbol_, box, symbolWeight_,
                           symbolSecondary_ && !prominent_ ? ViewColors::secondaryLabel(pal) : textColor);
        x += symbolWidth + gap;
    }
    if (!text().isEmpty()) {
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

}  // namespace halvorn
