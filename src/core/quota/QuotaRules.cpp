#include "QuotaRules.h"

#include <algorithm>
#include <cmath>

#include "QuotaCalculator.h"

namespace halvorn::QuotaCalculator {

Calibration calibrationOf(const QuotaSettings& settings, Instant now) {
    if (!settings.syncedRemainingPercent || !settings.syncTimestamp) return {};
    const double age = now - *settings.syncTimestamp;
    if (!(age >= -syncSkewToleranceSeconds && age < rollingWindowSeconds)) return {};
    const double percent = *settings.syncedRemainingPercent;
    return Calibration{true, *settings.syncTimestamp,
                       std::isnan(percent) ? percentScale : std::clamp(percent, 0.0, percentScale)};
}

}  // namespace halvorn::QuotaCalculator
