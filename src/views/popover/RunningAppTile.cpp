/*
 * Paints one running application as a button. A rounded tile is centred horizontally at the top
 * with the item's icon fitted inside, and the name sits beneath in a fixed width, elided if too
 * long. sizeHint and paintEvent share the same constants and the nameFont helper, so the measured
 * height matches what is drawn. Being the active item changes the font weight, the tile tint and
 * outline, and the name colour.
 */
#include "popover/RunningAppTile.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/KeyboardFocus.h"

namespace halvorn {

namespace {

constexpr double iconSide = 26;
constexpr double iconInset = 4;
// 26 + 2 * 4 = 34 px square, narrower than the 44 px name column, so the tile is centred within
// the widget.
constexpr double tileSide = iconSide + 2 * iconInset;
constexpr double nameWidth = 44;
constexpr double spacing = 3;

// The active item's name is semibold, and sizeHint measures with the same choice as painting.
QFont nameFont(bool active, const QPaintDevice* device) {
    return systemFont(9.5, active ? FontWeight::semibold : FontWeight::regular, device);
}

}  // namespace

RunningAppTile::RunningAppTile(RunningAppItem item, QWidget* parent) : QAbstractButton(parent), item_(std::move(item)) {
    const QString name = QString::fromStdString(item_.name);
    setText(name);
    setToolTip(QCoreApplication::translate("Popover", "切换到 %1").arg(name));
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RunningAppTile::sizeHint() const {
    const QFontMetricsF metrics(nameFont(item_.isActive, this));
    // The width is always the name column. The height is the tile, gap and one text line: with a
    // 12 px line, ceil(34 + 3 + 12) = 49.
    return {static_cast<int>(nameWidth), static_cast<int>(std::ceil(tileSide + spacing + metrics.height()))};
}

void RunningAppTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPalette& pal = palette();
    const bool active = item_.isActive;
    const QRectF tile((width() - tileSide) / 2, 0, tileSide, tileSide);
    const QColor accent = ViewColors::accent(pal);
    painter.setBrush(active ? ViewColors::withAlpha(accent, 0.18)
                            : ViewColors::withAlpha(ViewColors::label(pal), 0.05));
    painter.setPen(active ? QPen(ViewColors::withAlpha(accent, 0.6), 1) : Qt::NoPen);
    // Only the outlined tile is inset by half the 1 px pen, keeping its stroke inside the tile's
    // bounds.
    painter.drawRoundedRect(active ? tile.adjusted(0.5, 0.5, -0.5, -0.5) : tile, 8, 8);
    paintFocusRing(painter, *this, tile, 8);

    // A null icon leaves the tile empty rather than drawing anything.
    if (!item_.icon.isNull()) {
        const QRectF box = tile.adjusted(iconInset, iconInset, -iconInset, -iconInset);
        // The icon's logical size is scaled to fit the 26 x 26 box keeping its aspect ratio. A 32
        // x 16 image becomes 26 x 13 and is centred, leaving 6.5 px above and below.
        const QSizeF fitted = item_.icon.deviceIndependentSize().scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, item_.icon);
    }

    const QFont font = nameFont(active, this);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(active ? ViewColors::label(pal) : ViewColors::secondaryLabel(pal));
    // The name box starts just below the tile plus the gap, matching the height sizeHint reserves.
    const QRectF nameBox((width() - nameWidth) / 2, tileSide + spacing, nameWidth, metrics.height());
    painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, nameWidth));
}

}  // namespace halvorn
