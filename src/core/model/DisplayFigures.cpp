/*
 * Assembles the display figures from a quota snapshot and a resource sample.
 */
#include "DisplayFigures.h"

#include "StatusFigures.h"

namespace halvorn {

DisplayFigures DisplayFigures::of(const QuotaSnapshot& snapshot, const SystemMetrics& metrics) {
    DisplayFigures figures;
    figures.remainingRatio = snapshot.remainingRatio;
    figures.usedRatio = snapshot.usedRatio;
    // The window's token count is the only figure computed rather than copied, through
    // StatusFigures. The three resource fields come from metrics, and every other field comes
    // straight from the snapshot.
    figures.actualTokens5h = StatusFigures::actualTokens5h(snapshot);
    figures.budget5h = snapshot.budget5h;
    figures.isOverQuota = snapshot.isOverQuota;
    figures.isCalibrated = snapshot.isCalibrated;
    figures.isActivelyRunning = snapshot.isActivelyRunning;
    figures.burnRateTokensPerMinute = snapshot.burnRateTokensPerMinute;
    figures.nextRecoveryInSeconds = snapshot.nextRecoveryInSeconds;
    figures.fullResetInSeconds = snapshot.fullResetInSeconds;
    figures.secondsUntilLimit = snapshot.secondsUntilLimit;
    figures.cpuUsageRatio = metrics.cpuUsageRatio;
    figures.memoryUsedBytes = metrics.memoryUsedBytes;
    figures.memoryTotalBytes = metrics.memoryTotalBytes;
    return figures;
}

}  // namespace halvorn
