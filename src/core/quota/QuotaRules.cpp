/*
 * Turns a stored remaining-percent sync into a calibration, and combines counted tokens with that
 * calibration's fading figure into the budget's used share.
 */
#include "QuotaRules.h"

#include <algorithm>
#include <cmath>

#include "QuotaCalculator.h"

namespace halvorn::QuotaCalculator {

Calibration calibrationOf(const QuotaSettings& settings, Instant now) {
    if (!settings.syncedRemainingPercent || !settings.syncTimestamp) return {};
    const double age = now - *settings.syncTimestamp;
    // The negated test also rejects a NaN age. A sync more than the skew tolerance ahead, or a
    // whole window old, leaves the result uncalibrated.
    if (!(age >= -syncSkewToleranceSeconds && age < rollingWindowSeconds)) return {};
    const double percent = *settings.syncedRemainingPercent;
    return Calibration{true, *settings.syncTimestamp,
                       std::isnan(percent) ? percentScale : std::clamp(percent, 0.0, percentScale)};
}

double usedShare(double countedTokens, double budget, const Calibration& calibration, Instant at) {
    const double divisor = std::max(budget, 1.0);
    if (!calibration.isCalibrated) return countedTokens / divisor;
    const double elapsed = std::max(0.0, at - calibration.syncInstant);
    const double decay = std::max(0.0, 1 - elapsed / rollingWindowSeconds);
    // With 40 percent synced as remaining and half a window gone, this adds (1 - 0.4) × 0.5 = 0.3
    // to the counted share.
    return countedTokens / divisor + (1 - calibration.syncedPercent / percentScale) * decay;
}

}  // namespace halvorn::QuotaCalculator
