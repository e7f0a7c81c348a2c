/*
 * Paints a label-less checkable switch of fixed size. The track is a capsule whose radius is half
 * its height, filled with the accent colour when checked. The knob is a white circle inset 2 px
 * from the track and placed at the end the checked state picks.
 */
#include "ToggleSwitch.h"

#include <QPainter>

#include "ViewColors.h"
#include "components/GlassStyle.h"
#include "components/KeyboardFocus.h"

namespace halvorn {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Pinned to the 38 x 22 hint so layouts can never stretch the capsule out of shape.
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    painter.setPen(QPen(GlassStyle::borderColor(pal), 1));
    painter.setBrush(isChecked() ? ViewColors::accent(pal) : ViewColors::withAlpha(ViewColors::label(pal), 0.16));
    painter.drawRoundedRect(track, radius, radius);
    paintFocusRing(painter, *this, track, radius);

    const double knob = track.height() - 4;
    // For the 22 px height the track is 21 high and the knob 17. Checked, x = 37.5 - 2 - 17 =
    // 18.5; unchecked, x = 0.5 + 2 = 2.5.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(QPen(ViewColors::withAlpha(Qt::black, 0.12), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace halvorn
