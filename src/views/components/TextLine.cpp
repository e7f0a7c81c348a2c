/*
 * A painted text widget whose font is rebuilt from size and weight on each use. Setters that
 * change the size store the value, call updateGeometry and repaint; setWordWrap also switches the
 * size policy to height-for-width. sizeHint, heightForWidth and paintEvent measure with the same
 * font and the same tabular and wrap rules, so the space asked for matches what is drawn.
 */
#include "components/TextLine.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "TabularDigits.h"

namespace halvorn {

TextLine::TextLine(double size, FontWeight weight, ColorFromPalette color, QWidget* parent)
    : QWidget(parent), size_(size), weight_(weight), color_(std::move(color)) {
    // Fixed height of one line, until setWordWrap changes the vertical policy.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
    // The same text causes no relayout or repaint.
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void TextLine::setColor(ColorFromPalette color) {
    color_ = std::move(color);
    update();
}

void TextLine::setAlignment(Qt::Alignment alignment) {
    // Alignment doesn't change the size, so only a repaint is needed.
    alignment_ = alignment;
    update();
}

void TextLine::setWordWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void TextLine::setTabularDigits(bool tabular) {
    if (tabular == tabular_) return;
    tabular_ = tabular;
    updateGeometry();
    update();
}

// Unwrapped or empty text takes one line. Wrapped text is laid out in `width` with room for any
// height, and is never given less than one line.
int TextLine::heightForWidth(int width) const {
    const QFontMetricsF metrics(textFont());
    if (!wrap_ || text_.isEmpty()) return static_cast<int>(std::ceil(metrics.height()));
    const QRectF lines = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text_);
    return static_cast<int>(std::ceil(std::max(lines.height(), metrics.height())));
}

QFont TextLine::textFont() const { return systemFont(size_, weight_, this); }

double TextLine::ascent() const { return QFontMetricsF(textFont()).ascent(); }

double TextLine::descent() const { return QFontMetricsF(textFont()).descent(); }

QSize TextLine::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    // Tabular width is used only when not wrapping, matching paintEvent, which draws wrapped text
    // plainly; the + 1 covers rounding.
    const double width = tabular_ && !wrap_ ? TabularDigits::width(text_, metrics) : metrics.horizontalAdvance(text_);
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(metrics.height()))};
}

QSize TextLine::minimumSizeHint() const {
    const QFontMetricsF metrics(textFont());
    if (wrap_) {
        // A few characters a line at the least; the height then follows the width given.
        const double narrowest = std::min(metrics.horizontalAdvance(text_), 4 * metrics.height());
        return {static_cast<int>(std::ceil(narrowest)) + 1, static_cast<int>(std::ceil(metrics.height()))};
    }
    // Room for the ellipsis at least.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(color_(palette()));
    if (wrap_) {
        // From the top: a layout may give the block more height than its lines take.
        const Qt::Alignment horizontal = alignment_ & Qt::AlignHorizontal_Mask;
        // Top-aligned whatever the vertical flag says; the horizontal flag is kept.
        painter.drawText(QRectF(rect()), static_cast<int>(horizontal | Qt::AlignTop) | Qt::TextWordWrap, text_);
        return;
    }
    const QFontMetricsF metrics(font);
    if (tabular_) {
        TabularDigits::draw(painter, metrics, QRectF(rect()), alignment_,
                            TabularDigits::elided(text_, metrics, width()));
        return;
    }
    const QString shown = metrics.elidedText(text_, Qt::ElideRight, width());
    painter.drawText(QRectF(rect()), static_cast<int>(alignment_) | Qt::TextSingleLine, shown);
}

// Created without a parent; the caller's layout or parent widget takes it.
TextLine* textLine(const char* name, double size, FontWeight weight, TextLine::ColorFromPalette color,
                   const QString& text) {
    auto* line = new TextLine(size, weight, std::move(color));
    line->setObjectName(QString::fromLatin1(name));
    line->setText(text);
    return line;
}

TextLine* figureLine(const char* name, double size, FontWeight weight, TextLine::ColorFromPalette color,
                     const QString& text) {
    TextLine* line = textLine(name, size, weight, std::move(color), text);
    line->setTabularDigits(true);
    return line;
}

}  // namespace halvorn
