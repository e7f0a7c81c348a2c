#include "components/QuotaArc.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace halvorn {

double quotaArcFraction(double remainingRatio) {
    if (!(remainingRatio >= 0.02)) return 0.02;
    return std::min(remainingRatio, 1.0);
}

void paintQuotaArc(QPainter& painter, const QRectF& circle, double lineWidth, double fraction,
                   const StatusTheme& theme) {
    // The theme's gradient runs top-leading to bottom-trailing; the arc and its gradient are
    // turned a quarter counterclockwise so the arc starts at twelve o'clock, which carries the
    // gradient to bottom-leading -> top-trailing.
    QLinearGradient gradient(circle.bottomLeft(), circle.topRight());
    gradient.setColorAt(0, theme.primary);
    gradient.setColorAt(1, theme.secondary);
    QPen pen(QBrush(gradient), lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, -360 * fraction);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPath(arc);
    painter.restore();
}

}  // namespace halvorn
