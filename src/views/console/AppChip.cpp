/*
 * Sizes and paints a fixed-size button for one running application: a pill-shaped capsule, the
 * item's icon fitted into an 18-point square, and its name cut short to the room left. The
 * constructor makes the item's name the button's text. sizeHint and paintEvent measure that text
 * with the same 11-point font, so the hinted width fits the whole name; the capsule is
 * accent-tinted when the item is active.
 */
#include "console/AppChip.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/KeyboardFocus.h"

namespace halvorn {

namespace {

constexpr double iconSide = 18;
constexpr double spacing = 5;
constexpr double insetX = 8;
constexpr double insetY = 5;

QFont nameFont(const QPaintDevice* device) { return systemFont(11, FontWeight::regular, device); }

}  // namespace

AppChip::AppChip(RunningAppItem item, QWidget* parent) : QAbstractButton(parent), item_(std::move(item)) {
    setText(QString::fromStdString(item_.name));
    setToolTip(QCoreApplication::translate("Console", "切换到 %1").arg(text()));
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AppChip::sizeHint() const {
    const QFontMetricsF metrics(nameFont(this));
    // Icon, gap and name sit between two insets: 8 + 18 + 5 + the name's advance + 8, so a
    // 60-point name asks for 99.
    const double width = insetX + iconSide + spacing + metrics.horizontalAdvance(text()) + insetX;
    // The taller of the icon and one text line, plus 5 above and below; a 14-point line still
    // gives 18 + 10 = 28.
    const double height = insetY + std::max(iconSide, metrics.height()) + insetY;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void AppChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPalette& pal = palette();
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(item_.isActive ? ViewColors::withAlpha(ViewColors::accent(pal), 0.18)
                                    : ViewColors::withAlpha(ViewColors::label(pal), 0.06));
    // Radii of half the height turn both ends into full semicircles.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // Drawn over the fill and before the icon and name.
    paintFocusRing(painter, *this, capsule, capsule.height() / 2);

    const QRectF iconBox(insetX, (height() - iconSide) / 2, iconSide, iconSide);
    if (!item_.icon.isNull()) {
        // Scaled into the box keeping its aspect: a 32 x 16 icon becomes 18 x 9, centred 4.5
        // points below the box's top.
        const QSizeF fitted = item_.icon.deviceIndependentSize().scaled(iconBox.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(iconBox.center().x() - fitted.width() / 2, iconBox.center().y() - fitted.height() / 2,
                                 fitted.width(), fitted.height()),
                          item_.icon);
    }

    const QFont font = nameFont(this);
    painter.setFont(font);
    painter.setPen(ViewColors::label(pal));
    const double nameX = iconBox.right() + spacing;
    // The name runs from 31 (inset, icon, gap) to the trailing inset; its width never goes below
    // zero when the chip is squeezed narrower than that.
    const QRectF nameBox(nameX, 0, std::max(0.0, width() - insetX - nameX), height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, nameBox.width()));
}

}  // namespace halvorn
