/*
 * A fixed 7 by 7 widget that paints a filled circle: the given colour while active, a faint
 * secondary label colour otherwise.
 */
#include "components/StatusDot.h"

#include <QPainter>

#include "ViewColors.h"

namespace halvorn {

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }

void StatusDot::setState(bool isActive, const QColor& color) {
    // An unchanged state skips the repaint.
    if (isActive == isActive_ && color == color_) return;
    isActive_ = isActive;
    color_ = color;
    update();
}

QColor StatusDot::fillColor() const {
    // The inactive colour is read from the current palette on each call.
    return isActive_ ? color_ : ViewColors::withAlpha(ViewColors::secondaryLabel(palette()), 0.45);
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawEllipse(QRectF(rect()));
}

}  // namespace halvorn
