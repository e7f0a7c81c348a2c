/*
 * Draws a square preview of the status icon. setState copies the style, symbol name, template
 * flag, custom image, remaining ratio, activity flag and theme, then repaints. paintEvent picks
 * one of three painters by style. The ring painter draws a faint full track, the theme's quota arc
 * over it and, while running, a centre dot. The symbol painter draws the named symbol in the label
 * colour. The image painter fits the custom image into the square, tinted when it is a template,
 * otherwise clipped to a rounded square.
 */
#include "components/MainIconPreviewBadge.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "CustomIconImage.h"
#include "ViewColors.h"
#include "components/QuotaArc.h"
#include "statusimage/StatusImageDrawing.h"
#include "symbols/SymbolImages.h"

namespace halvorn {

MainIconPreviewBadge::MainIconPreviewBadge(double size, QWidget* parent) : QWidget(parent), size_(size) {
    // Rounded up so that a fractional size fits: 18.5 gives a 19-pixel widget.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void MainIconPreviewBadge::setState(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                    const StatusTheme& theme) {
    style_ = settings.mainIconStyle;
    symbolName_ = settings.selectedSFSymbol;
    templateImage_ = settings.customIconTemplate;
    // Read again on every change: an import replaces the file under the same path.
    const int pixels = static_cast<int>(std::ceil(size_ * 2));
    // Only the custom-image style reads the file; every other style drops the previous image.
    customImage_ = style_ == MainIconStyle::customImage
                       ? readCustomIconImage(settings.customIconPath, QSize(pixels, pixels))
                       : QImage();
    remainingRatio_ = snapshot.remainingRatio;
    isActivelyRunning_ = snapshot.isActivelyRunning;
    theme_ = theme;
    update();
}

// The line is 14% of the side but at least 1.6: a 20-point badge gets 2.8, and a 10-point one gets
// 1.6.
double MainIconPreviewBadge::ringLineWidth() const { return std::max(0.14 * size_, 1.6); }

// The dot is 22% of the side but at least 2.5: a 20-point badge gets 4.4.
double MainIconPreviewBadge::activityDotDiameter() const { return std::max(0.22 * size_, 2.5); }

void MainIconPreviewBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (style_) {
        case MainIconStyle::quotaRing: paintRing(painter); return;
        case MainIconStyle::sfSymbol: paintSymbol(painter, symbolName_); return;
        case MainIconStyle::customImage:
            // An unreadable or missing custom image falls back to the sparkles symbol.
            if (customImage_.isNull())
                paintSymbol(painter, "sparkles");
            else
                paintCustomImage(painter);
            return;
    }
}

void MainIconPreviewBadge::paintRing(QPainter& painter) const {
    const double line = ringLineWidth();
    // The stroke is kept inside the square, so the widget's edge does not cut it.
    const QRectF circle(line / 2, line / 2, size_ - line, size_ - line);
    QPen track(ViewColors::withAlpha(ViewColors::label(palette()), 0.18), line);
    track.setCapStyle(Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    // quotaArcFraction holds the ratio to 0.02–1, so an empty quota still draws a sliver.
    paintQuotaArc(painter, circle, line, quotaArcFraction(remainingRatio_), theme_);
    if (isActivelyRunning_) {
        const double d = activityDotDiameter();
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme_.secondary);
        painter.drawEllipse(QRectF((size_ - d) / 2, (size_ - d) / 2, d, d));
    }
}

void MainIconPreviewBadge::paintSymbol(QPainter& painter, std::string_view name) const {
    // The glyph box is 85% of the side: 17 on a 20-point badge, with its top at 1.5.
    const double glyph = 0.85 * size_;
    const QRectF box((size_ - glyph) / 2, (size_ - glyph) / 2, glyph, glyph);
    // A wide glyph may use the square's full width.
    const QRectF area(0, box.top(), size_, glyph);
    SymbolImages::draw(painter, name, area, FontWeight::semibold, ViewColors::label(palette()));
}

void MainIconPreviewBadge::paintCustomImage(QPainter& painter) const {
    // The aspect ratio is kept: a 40 × 20 image on a 20-point badge becomes 20 × 10 at y 5.
    const QSizeF fitted = customImage_.deviceIndependentSize().scaled(QSizeF(size_, size_), Qt::KeepAspectRatio);
    const QRectF target((size_ - fitted.width()) / 2, (size_ - fitted.height()) / 2, fitted.width(), fitted.height());
    // A template image is tinted in the label colour and drawn without the rounded clip.
    if (templateImage_) {
        painter.drawImage(target, tintImage(customImage_, ViewColors::label(palette())));
        return;
    }
    painter.save();
    QPainterPath clip;
    // The clip's corner radius is 22% of the side, which is 4.4 on a 20-point badge.
    clip.addRoundedRect(QRectF(0, 0, size_, size_), 0.22 * size_, 0.22 * size_);
    painter.setClipPath(clip);
    painter.drawImage(target, customImage_);
    painter.restore();
}

}  // namespace halvorn
