#pragma once

#include <QRectF>

#include "components/StatusTheme.h"

class QPainter;

namespace halvorn {

// The share of the circle a quota arc covers: the remaining ratio held to 0.02...1, so an empty
// quota still shows a sliver.
double quotaArcFraction(double remainingRatio);

// The gradient quota arc of the larger rings: on the circle inscribed in `circle`, from twelve
// o'clock clockwise over `fraction`, rounded ends, coloured from the theme's primary at the
// bottom-leading corner to its secondary at the top-trailing one.
void paintQuotaArc(QPainter& painter, const QRectF& circle, double lineWidth, double fraction,
                   const StatusTheme& theme);

}  // namespace halvorn
