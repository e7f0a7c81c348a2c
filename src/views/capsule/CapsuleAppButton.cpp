/*
 * Paints one running application as a square button whose fixed size and size hint are `side_`
 * rounded up to whole pixels. The painter first dims everything by iconOpacity. It then draws
 * either the icon, scaled to fit and centred, or a rounded placeholder tile when the item has no
 * icon.
 */
#include "capsule/CapsuleAppButton.h"

#include <cmath>

#include <QPainter>

#include "ViewColors.h"

namespace halvorn {

CapsuleAppButton::CapsuleAppButton(RunningAppItem item, double side, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)), side_(side) {
    setToolTip(QString::fromStdString(item_.name));
    setAccessibleName(toolTip());
    setAccessibleName(QString::fromStdString(item_.name));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Rounding up gives a fractional side such as 27.5 a 28-pixel widget, so the painted square is
    // never clipped.
    const int pixels = static_cast<int>(std::ceil(side_));
    setFixedSize(pixels, pixels);
}

QSize CapsuleAppButton::sizeHint() const {
    const int pixels = static_cast<int>(std::ceil(side_));
    return {pixels, pixels};
}

void CapsuleAppButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(iconOpacity());
    const QRectF box(0, 0, side_, side_);
    if (item_.icon.isNull()) {
        // No icon to show: a plain tile keeps the button visible and clickable.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewColors::withAlpha(ViewColors::secondaryLabel(palette()), 0.35));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), side_ * 0.22, side_ * 0.22);
        return;
    }
    // The icon keeps its aspect ratio: a 64 x 32 icon in a 28-pixel box becomes 28 x 14, placed 7
    // pixels from the top.
    const QSizeF fitted = item_.icon.deviceIndependentSize().scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    painter.drawImage(target, item_.icon);
}

}  // namespace halvorn
