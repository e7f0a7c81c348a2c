/*
 * Maps a remaining ratio and an over-quota flag to a colour pair and a level label, and builds the
 * diagonal gradient between the two colours.
 */
#include "components/StatusTheme.h"

#include "CoreText.h"
#include "ViewColors.h"
#include "model/QuotaLevel.h"

namespace halvorn {

StatusTheme StatusTheme::forRemainingRatio(double ratio, bool isOverQuota) {
    using ViewColors::srgb;
    const QuotaLevel level = quotaLevel(ratio, isOverQuota);
    const QString label = coreText(quotaLevelLabel(level));
    switch (level) {
        case QuotaLevel::overQuota:
        // Over quota and low share one red pair.
        case QuotaLevel::low: return {srgb(0.98, 0.34, 0.38), srgb(0.96, 0.24, 0.52), label};
        case QuotaLevel::moderate: return {srgb(0.98, 0.70, 0.16), srgb(0.98, 0.48, 0.14), label};
        case QuotaLevel::ample: break;
    }
    // Ample, and any level the switch doesn't return for, falls through to the green-blue pair.
    return {srgb(0.12, 0.84, 0.68), srgb(0.18, 0.68, 0.98), label};
}

QLinearGradient StatusTheme::gradient(const QRectF& rect) const {
    QLinearGradient result(rect.topLeft(), rect.bottomRight());
    result.setColorAt(0, primary);
    result.setColorAt(1, secondary);
    return result;
}

}  // namespace halvorn
