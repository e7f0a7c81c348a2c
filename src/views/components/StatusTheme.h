#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

namespace halvorn {

// The colour pair and state word that say how much quota is left. The thresholds are shared by
// every surface: over quota or below 0.2 red, up to 0.5 amber, above that green.
struct StatusTheme {
    QColor primary;
    QColor secondary;  // the far end of the gradient
    QString label;

    // The ratio is taken as it is, not limited to 0...1.
    static StatusTheme forRemainingRatio(double ratio, bool isOverQuota);

    // From `primary` at the top-leading corner of `rect` to `secondary` at the bottom-trailing one.
    QLinearGradient gradient(const QRectF& rect) const;

    bool operator==(const StatusTheme&) const = default;
};

}  // namespace halvorn
