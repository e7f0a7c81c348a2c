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

namespace {

constexpr double devicePixelRatio = 2.0;

}  // namespace

std::string formatQuotaText(const QuotaSnapshot& snapshot, QuotaBarFormat format) {
    return StatusFigures::formatQuotaText(snapshot, format);
}

StatusImageLayout measureStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                     const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps) {
    StatusImageMeasurements m;
    if (settings.showQuotaInBar) {
        m.quotaText = formatQuotaText(snapshot, settings.quotaBarFormat);
        const QFont font = StatusTypography::quotaTextFont();
        m.quotaTextWidth = std::ceil(StatusTypography::textWidth(*m.quotaText, font));
        m.quotaTextHeight = StatusTypography::textHeight(font);
    }
    m.resourceWidth = measureResourceWidth(settings, metrics);
    std::vector<bool> active;
    active.reserve(apps.size());
    for (const RunningAppItem& app : apps) active.push_back(app.isActive);
    return layoutStatusImage(settings, m, active);
}

QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps) {
    return renderCompositeStatusImage(settings, snapshot, metrics, apps, QGuiApplication::palette());
}

QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps,
                                  const QPalette& palette) {
    return renderCompositeStatusImage(StatusImageInputs::from(settings, snapshot, metrics, apps), palette);
}

QImage renderCompositeStatusImage(const StatusImageInputs& inputs) {
    return renderCompositeStatusImage(inputs, QGuiApplication::palette());
}

QImage renderCompositeStatusImage(const StatusImageInputs& inputs, const QPalette& palette) {
    // Drawn from the inputs alone: anything else the picture came to depend on would be missing
    // here too, and the comparison of inputs is what decides when the tray draws again.
    const QuotaSettings settings = inputs.settings();
    const QuotaSnapshot snapshot = inputs.snapshot();
    const SystemMetrics metrics = inputs.metrics();
    const std::vector<RunningAppItem>& apps = inputs.apps.items;
    const StatusImageLayout layout = measureStatusImage(settings, snapshot, metrics, apps);
    const double H = StatusImageLayout::height;
    QImage image(static_cast<int>(layout.imageWidth * devicePixelRatio), static_cast<int>(H * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // 72 dpi: one point of the layout is one logical pixel, for text as for shapes.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const StatusCanvas canvas(painter, H, palette);
    const QColor label = canvas.labelColor();

    if (layout.mainIcon) drawMainIcon(canvas, *layout.mainIcon, settings, snapshot);
    if (layout.quotaText && settings.showQuotaInBar) {
        canvas.drawText(formatQuotaText(snapshot, settings.quotaBarFormat), *layout.quotaText,
                        StatusTypography::quotaTextFont(),
                        ViewColors::withAlpha(label, StatusTypography::quotaTextAlpha));
    }
    if (layout.resources) drawResources(canvas, *layout.resources, settings, metrics);
    if (layout.separator) canvas.fillRect(*layout.separator, ViewColors::withAlpha(label, 0.18));
    for (size_t i = 0; i < layout.apps.size() && i < apps.size(); ++i) {
        const StatusImageAppPlacement& place = layout.apps[i];
        canvas.drawImage(apps[i].icon, place.icon, place.opacity);
        if (place.focusDot) canvas.fillEllipse(*place.focusDot, ViewColors::withAlpha(label, 0.75));
    }
    if (layout.fallbackRing) drawRingIcon(canvas, *layout.fallbackRing, snapshot);
    return image;
}

}  // namespace halvorn
