/*
 * Fills its fixed 1 x 14 rectangle with the palette's label colour at the class opacity, on every
 * repaint.
 */
#include "capsule/CapsuleDivider.h"

#include <QPainter>

#include "ViewColors.h"

namespace halvorn {

CapsuleDivider::CapsuleDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 14); }

void CapsuleDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ViewColors::withAlpha(ViewColors::label(palette()), opacity));
}

}  // namespace halvorn
