/*
 * Paints a pretend menu bar around a status image: a rounded glass strip, a small mark and menu
 * titles on the left, and a right-aligned capsule holding the image, a Wi-Fi symbol and a fixed
 * clock. clusterRect is the one layout routine: statusImageRect and paintEvent both derive from
 * it, and sizeHint adds up the same widths. The image is laid out at its logical size, which is
 * its pixel size divided by its device pixel ratio.
 */
#include "MockMenuBar.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/GlassStyle.h"
#include "symbols/SymbolImages.h"

namespace halvorn {

namespace {

// Padding and gaps in logical pixels. textSize is both the font size and the height of the mark
// and of the Wi-Fi symbol.
constexpr double outerHorizontal = 12;
constexpr double outerVertical = 8;
constexpr double clusterHorizontal = 8;
constexpr double clusterVertical = 3;
constexpr double clusterSpacing = 8;
constexpr double textSize = 11;
constexpr double barRadius = 14;
const QString clockText = QStringLiteral("08:06");

// The symbol is textSize high and as wide as its aspect ratio makes it. An unknown ratio gives a
// square.
double wifiWidth() { return textSize * SymbolImages::aspectRatio("wifi").value_or(1); }

}  // namespace

QString MockMenuBar::menuTitles() { return QCoreApplication::translate("Console", "  文件  编辑  视图"); }

MockMenuBar::MockMenuBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MockMenuBar::setStatusImage(QImage image) {
    // Compared before assigning, so only a change of logical size asks the layout for new
    // geometry. For example, 64×36 pixels at ratio 2 counts as 32×18.
    const bool resized = imageSize() != QSizeF(image.size()) / std::max(1.0, image.devicePixelRatio());
    image_ = std::move(image);
    if (resized) updateGeometry();
    update();
}

QSizeF MockMenuBar::imageSize() const {
    // A null image takes no room, so the capsule holds only the symbol and the clock, after one
    // leading spacing.
    if (image_.isNull()) return {0, 0};
    return QSizeF(image_.size()) / image_.devicePixelRatio();
}

QRectF MockMenuBar::clusterRect() const {
    const QFontMetricsF metrics(systemFont(textSize, FontWeight::medium, this));
    const QSizeF image = imageSize();
    const double contentWidth =
        image.width() + clusterSpacing + wifiWidth() + clusterSpacing + metrics.horizontalAdvance(clockText);
    // The capsule is as tall as the tallest of the image, the text line and the symbol.
    const double contentHeight = std::max({image.height(), metrics.height(), textSize});
    const double width = contentWidth + 2 * clusterHorizontal;
    const double height = contentHeight + 2 * clusterVertical;
    // Right-aligned inside outerHorizontal and centred vertically. For example, in a bar 600 wide
    // with a cluster 120 wide, the left edge sits at 600 − 12 − 120 = 468.
    return {this->width() - outerHorizontal - width, (this->height() - height) / 2, width, height};
}

QRectF MockMenuBar::statusImageRect() const {
    const QRectF cluster = clusterRect();
    const QSizeF image = imageSize();
    return {cluster.left() + clusterHorizontal, cluster.center().y() - image.height() / 2, image.width(),
            image.height()};
}

QSize MockMenuBar::sizeHint() const {
    const QFontMetricsF metrics(systemFont(textSize, FontWeight::medium, this));
    const double contentHeight = std::max({imageSize().height(), metrics.height(), textSize});
    const double height = contentHeight + 2 * clusterVertical + 2 * outerVertical;
    // The left side counts the mark (textSize) and a 20-pixel gap before the capsule, so the
    // preferred width shows everything unclipped.
    const double width = 2 * outerHorizontal + metrics.horizontalAdvance(menuTitles()) + textSize + 20 +
                         imageSize().width() + 2 * clusterSpacing + wifiWidth() + metrics.horizontalAdvance(clockText) +
                         2 * clusterHorizontal;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// A zero minimum width lets the bar shrink sideways; the titles are then cut at the capsule's left
// edge.
QSize MockMenuBar::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MockMenuBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();

    // The glass strip.
    const QRectF strip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(GlassStyle::borderColor(pal), 1));
    painter.setBrush(GlassStyle::buttonFill(pal, false, false));
    painter.drawRoundedRect(strip, barRadius, barRadius);

    const QFont font = systemFont(textSize, FontWeight::medium, this);
    const QColor menuColor = ViewColors::withAlpha(ViewColors::secondaryLabel(pal), 0.65);
    const QColor secondary = ViewColors::secondaryLabel(pal);

    // The system's logo glyph exists only in the macOS system font; a small mark of the same size
    // stands in for it.
    double x = outerHorizontal;
    // The mark is centred vertically. The 1.5 inset on each side leaves a circle 8 across at
    // textSize 11.
    const QRectF mark(x, (height() - textSize) / 2, textSize, textSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(menuColor);
    painter.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));
    x += textSize;
    painter.setFont(font);
    painter.setPen(menuColor);
    const QRectF cluster = clusterRect();
    // The title box ends at the capsule's left edge so the titles never draw under it. The max
    // keeps its width from going negative.
    painter.drawText(QRectF(x, 0, std::max(0.0, cluster.left() - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     menuTitles());

    // The right-hand cluster on its capsule.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewColors::withAlpha(ViewColors::windowBackground(pal), 0.65));
    painter.drawRoundedRect(cluster, cluster.height() / 2, cluster.height() / 2);
    const QRectF imageRect = statusImageRect();
    if (!image_.isNull()) painter.drawImage(imageRect, image_);
    // The symbol follows the image rectangle, which has zero width when there is no image.
    double cx = imageRect.right() + clusterSpacing;
    SymbolImages::draw(painter, "wifi", QRectF(cx, cluster.center().y() - textSize / 2, wifiWidth(), textSize),
                       FontWeight::regular, secondary);
    cx += wifiWidth() + clusterSpacing;
    painter.setFont(font);
    painter.setPen(secondary);
    // The clock gets whatever width remains up to the capsule's right edge.
    painter.drawText(QRectF(cx, cluster.top(), cluster.right() - cx, cluster.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, clockText);
}

}  // namespace halvorn
