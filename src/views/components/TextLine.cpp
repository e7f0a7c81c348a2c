#include "components/TextLine.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace halvorn {

TextLine::TextLine(double size, FontWeight weight, ColorFromPalette color, QWidget* parent)
    : QWidget(parent), size_(size), weight_(weight), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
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
    alignment_ = alignment;
    update();
}

QFont TextLine::textFont() const { return systemFont(size_, weight_, this); }

double TextLine::ascent() const { return QFontMetricsF(textFont()).ascent(); }

double TextLine::descent() const { return QFontMetricsF(textFont()).descent(); }

QSize TextLine::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize TextLine::minimumSizeHint() const {
    const QFontMetricsF metrics(textFont());
    // Room for the ellipsis at least.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(color_(palette()));
    const QString shown = QFontMetricsF(font).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(QRectF(rect()), static_cast<int>(alignment_) | Qt::TextSingleLine, shown);
}

TextLine* textLine(const char* name, double size, FontWeight weight, TextLine::ColorFromPalette color,
                   const QString& text) {
    auto* line = new TextLine(size, weight, std::move(color));
    line->setObjectName(QString::fromLatin1(name));
    line->setText(text);
    return line;
}

}  // namespace halvorn
