/*
 * Paints the card backdrop: a rounded rectangle filled with the palette's quaternary fill at the
 * opacity given at construction, outlined by the shared glass border.
 */
#include "components/GlassCard.h"

#include <QPainter>

#include "ViewColors.h"
#include "components/GlassStyle.h"

namespace halvorn {

GlassCard::GlassCard(double cornerRadius, double fillOpacity, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), fillOpacity_(fillOpacity) {}

void GlassCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel pen on whole pixels, so the widget's edge cannot
    // clip its outer half.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(GlassStyle::borderColor(palette()), 1));
    painter.setBrush(ViewColors::withAlpha(ViewColors::quaternaryFill(palette()), fillOpacity_));
    painter.drawRoundedRect(shape, cornerRadius_, cornerRadius_);
}

}  // namespace halvorn
