#include "components/SpecularRingGauge.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/QuotaArc.h"
#include "model/StatusFigures.h"

namespace halvorn {

namespace {

constexpr double lineWidth = 6.5;

}  // namespace

SpecularRingGauge::SpecularRingGauge(double size, QWidget* parent) : QWidget(parent), size_(size) {
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void SpecularRingGauge::setState(double remainingRatio, bool isOverQuota, const StatusTheme& theme) {
    remainingRatio_ = remainingRatio;
    isOverQuota_ = isOverQuota;
    theme_ = theme;
    update();
}

QString SpecularRingGauge::percentText() const {
    return QString::number(StatusFigures::clampedPercent(remainingRatio_)) + QStringLiteral("%");
}

QString SpecularRingGauge::captionText() const {
    return isOverQuota_ ? QStringLiteral("超额") : QStringLiteral("剩余");
}

QColor SpecularRingGauge::captionColor() const {
    return isOverQuota_ ? theme_.primary : ViewColors::secondaryLabel(palette());
}

void SpecularRingGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = (size_ - ringDiameter()) / 2;
    const QRectF circle(inset, inset, ringDiameter(), ringDiameter());

    QPen track(ViewColors::withAlpha(ViewColors::label(palette()), 0.09), lineWidth);
    track.setCapStyle(Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    paintQuotaArc(painter, circle, lineWidth, quotaArcFraction(remainingRatio_), theme_);

    const QFont percentFont = systemFont(percentFontSize(), FontWeight::bold, this);
    const QFont captionFont = systemFont(9.5, FontWeight::medium, this);
    const QFontMetricsF percentMetrics(percentFont);
    const QFontMetricsF captionMetrics(captionFont);
    const double spacing = 0.5;
    const double total = percentMetrics.height() + spacing + captionMetrics.height();
    const double top = (size_ - total) / 2;
    painter.setFont(percentFont);
    painter.setPen(ViewColors::label(palette()));
    painter.drawText(QRectF(0, top, size_, percentMetrics.height()), Qt::AlignCenter, percentText());
    painter.setFont(captionFont);
    painter.setPen(captionColor());
    painter.drawText(QRectF(0, top + percentMetrics.height() + spacing, size_, captionMetrics.height()),
                     Qt::AlignCenter, captionText());
}

}  // namespace halvorn
