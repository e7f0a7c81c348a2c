/*
 * Draws the status image's main icon by its style, and tints images to one colour. The quota style
 * goes straight to the ring; the symbol style renders the symbol at 0.85 of the rect's width at
 * the painter's device ratio, then fits it and tints it with the label colour; the custom style
 * reads the user's image at the rect's device-pixel size and either tints it, when it is a
 * template, or clips it to a rounded square. Whenever the symbol or image comes back null, the
 * quota ring is drawn instead.
 */
#include <QPainter>
#include <QPainterPath>

#include "CustomIconImage.h"
#include "statusimage/StatusCanvas.h"
#include "statusimage/StatusImageDrawing.h"
#include "symbols/SymbolImages.h"

namespace halvorn {

namespace {

// Fits the symbol into the rect keeping its aspect: a wide one spans the full width centred
// vertically, a tall one the full height centred horizontally. A 20×10 symbol in a 16×16 rect has
// aspect 2 and is drawn 16×8, centred.
void drawSymbol(const StatusCanvas& canvas, const QRectF& rect, const QImage& symbol) {
    const QSizeF size = symbol.deviceIndependentSize();
    // A height under one point is not divided by; the width alone is taken as the aspect.
    const double aspect = size.height() >= 1 ? size.width() / size.height() : size.width();
    QRectF target;
    if (aspect >= 1) {
        const double width = rect.width();
        const double height = width / aspect;
        target = QRectF(rect.left(), rect.center().y() - height / 2, width, height);
    } else {
        const double height = rect.height();
        const double width = aspect * height;
        target = QRectF(rect.center().x() - width / 2, rect.top(), width, height);
    }
    canvas.drawImage(tintImage(symbol, canvas.labelColor()), target, 1.0);
}

}  // namespace

void drawMainIcon(const StatusCanvas& canvas, const QRectF& rect, const StatusImageInputs& inputs) {
    switch (inputs.mainIconStyle) {
        case MainIconStyle::quotaRing: drawRingIcon(canvas, rect, inputs.figures); return;
        case MainIconStyle::sfSymbol: {
            const double devicePixelRatio = canvas.painter().device()->devicePixelRatioF();
            // Rendered in black and tinted afterwards, so only the canvas's label colour decides
            // the colour seen.
            const QImage symbol = SymbolImages::image(inputs.selectedSFSymbol, 0.85 * rect.width(),
                                                      FontWeight::semibold, Qt::black, devicePixelRatio);
            if (symbol.isNull()) {
                drawRingIcon(canvas, rect, inputs.figures);
                return;
            }
            drawSymbol(canvas, rect, symbol);
            return;
        }
        case MainIconStyle::customImage: {
            const double devicePixelRatio = canvas.painter().device()->devicePixelRatioF();
            // Read at the device-pixel size: an 18-point square at ratio 2 asks for 36×36.
            const QImage image = readCustomIconImage(inputs.customIconPath, (rect.size() * devicePixelRatio).toSize());
            if (image.isNull()) {
                drawRingIcon(canvas, rect, inputs.figures);
                return;
            }
            if (inputs.customIconTemplate) {
                canvas.drawImage(tintImage(image, canvas.labelColor()), rect, 1.0);
                return;
            }
            QPainter& painter = canvas.painter();
            // Save and restore keep the clip and render hints from reaching the parts drawn after
            // the icon.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QPainterPath clip;
            // The clip is set on the painter directly, so its rect is converted to device
            // coordinates first; corners are 22% of each side, about 4 points on an 18-point icon.
            clip.addRoundedRect(canvas.toDevice(rect), 0.22 * rect.width(), 0.22 * rect.height());
            painter.setClipPath(clip);
            canvas.drawImage(image, rect, 1.0);
            painter.restore();
            return;
        }
    }
}

// Draws the image, then fills with SourceAtop, which paints the colour only where the image has
// pixels and in proportion to their alpha, so the shape stays and the colour is replaced. The
// result keeps the source's device pixel ratio, and the bounds use its device-independent size so
// the whole image is covered.
QImage tintImage(const QImage& image, const QColor& color) {
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const QRectF bounds(QPointF(0, 0), image.deviceIndependentSize());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(bounds, image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(bounds, color);
    return result;
}

}  // namespace halvorn
