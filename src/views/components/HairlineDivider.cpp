/*
 * A one-pixel-high strip that stretches across its row and is filled with the label colour at the
 * opacity given at construction.
 */
#include "components/HairlineDivider.h"

#include <QPainter>

#include "ViewColors.h"

namespace halvorn {

HairlineDivider::HairlineDivider(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HairlineDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ViewColors::withAlpha(ViewColors::label(palette()), opacity_));
}

}  // namespace halvorn
