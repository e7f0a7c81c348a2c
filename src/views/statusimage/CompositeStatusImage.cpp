/*
 * Measures and draws the menu-bar status image. measureStatusImage measures the quota text, only
 * when it is shown, and the resource read-out's width, then hands both to layoutStatusImage, which
 * returns where each part goes. Each renderCompositeStatusImage overload fills in what it lacks
 * (inputs made from settings, snapshot, metrics and apps; the application palette) and passes on,
 * until the inputs-palette-ratio overload measures again, makes a transparent image and draws each
 * placed part through a StatusCanvas in y-up coordinates. Nothing is kept between calls.
 */
#include "statusimage/CompositeStatusImage.h"

#include <cmath>

#include <QGuiApplication>
#include <QPainter>

#include "ViewColors.h"
#include "model/StatusFigures.h"
#include "statusimage/StatusCanvas.h"
#include "statusimage/StatusImageDrawing.h"
#include "statusimage/StatusTypography.h"

namespace halvorn {

StatusImageLayout measureStatusImage(const StatusImageInputs& inputs) {
    StatusImageMeasurements m;
    if (inputs.showQuotaInBar) {
        m.quotaText = StatusFigures::formatQuotaText(inputs.figures, inputs.quotaBarFormat);
        const QFont font = StatusTypography::quotaTextFont();
        // The width is rounded up to a whole point, so 31.2 becomes 32.
        m.quotaTextWidth = std::ceil(StatusTypography::textWidth(*m.quotaText, font));
        m.quotaTextHeight = StatusTypography::textHeight(font);
    }
    // measureResourceWidth gives 0 when the resources are hidden, so the layout reserves no room
    // for them.
    m.resourceWidth = measureResourceWidth(inputs);
    return layoutStatusImage(inputs, m);
}

QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps) {
    // The palette is read once, at this call; a later palette change needs a new call.
    return renderCompositeStatusImage(settings, snapshot, metrics, apps, QGuiApplication::palette());
}

QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps,
                                  const QPalette& palette) {
    return renderCompositeStatusImage(StatusImageInputs::from(settings, DisplayFigures::of(snapshot, metrics), apps),
                                      palette);
}

QImage renderCompositeStatusImage(const StatusImageInputs& inputs) {
    return renderCompositeStatusImage(inputs, QGuiApplication::palette());
}

// The image is sized in device pixels: a layout 80 points wide at ratio 2 gives 160 pixels across
// and twice the layout height down, while setDevicePixelRatio keeps drawing in points.
QImage renderCompositeStatusImage(const StatusImageInputs& inputs, const QPalette& palette, double devicePixelRatio) {
    // Drawn from the inputs alone: anything else the picture came to depend on would be missing
    // here too, and the comparison of inputs is what decides when the tray draws again.
    const std::vector<RunningAppItem>& apps = inputs.apps.items;
    const StatusImageLayout layout = measureStatusImage(inputs);
    const double H = StatusImageLayout::height;
    QImage image(static_cast<int>(layout.imageWidth * devicePixelRatio), static_cast<int>(H * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // 72 dpi: one point of the layout is one logical pixel, for text as for shapes.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    // A new QImage's pixels are not initialised, so the fill is what makes every area left undrawn
    // see-through.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The canvas flips y against the layout height, so every layout rectangle below is passed as
    // given.
    const StatusCanvas canvas(painter, H, palette);
    const QColor label = canvas.labelColor();

    if (layout.mainIcon) drawMainIcon(canvas, *layout.mainIcon, inputs);
    // The text is formatted again by the same call the measurement used, so it matches the width
    // measured for it.
    if (layout.quotaText && inputs.showQuotaInBar) {
        canvas.drawText(StatusFigures::formatQuotaText(inputs.figures, inputs.quotaBarFormat), *layout.quotaText,
                        StatusTypography::quotaTextFont(),
                        ViewColors::withAlpha(label, StatusTypography::quotaTextAlpha));
    }
    if (layout.resources) drawResources(canvas, *layout.resources, inputs);
    if (layout.separator) canvas.fillRect(*layout.separator, ViewColors::withAlpha(label, 0.18));
    // Bounded by both sizes, so a layout with more placements than items, or the reverse, never
    // reads past either vector.
    for (size_t i = 0; i < layout.apps.size() && i < apps.size(); ++i) {
        const StatusImageAppPlacement& place = layout.apps[i];
        canvas.drawImage(apps[i].icon, place.icon, place.opacity);
        if (place.focusDot) canvas.fillEllipse(*place.focusDot, ViewColors::withAlpha(label, 0.75));
    }
    // The fallback ring is drawn last, over anything placed before it.
    if (layout.fallbackRing) drawRingIcon(canvas, *layout.fallbackRing, inputs.figures);
    return image;
}

}  // namespace halvorn
