#pragma once

#include <cstdint>
#include <optional>

#include "QuotaSnapshot.h"
#include "SystemMetrics.h"

namespace halvorn {

// The figures the status surfaces show, in one value: the tray picture, its label and tooltip, the
// state file and `halvorn --status` all read them from here, and the shared rules of
// StatusFigures turn them into percents and texts. Made from a published snapshot (with its time
// to the limit) and the latest resource sample.
struct DisplayFigures {
    double remainingRatio = 1;
    double usedRatio = 0;
    int64_t actualTokens5h = 0;  // input plus output tokens of the five-hour window
    double budget5h = 0;
    bool isOverQuota = false;
    bool isCalibrated = false;
    bool isActivelyRunning = false;
    double burnRateTokensPerMinute = 0;
    std::optional<double> nextRecoveryInSeconds;
    std::optional<double> fullResetInSeconds;
    std::optional<double> secondsUntilLimit;  // absent: not within five hours
    double cpuUsageRatio = 0;
    uint64_t memoryUsedBytes = 0;
    uint64_t memoryTotalBytes = 0;

    static DisplayFigures of(const QuotaSnapshot& snapshot, const SystemMetrics& metrics);

    bool operator==(const DisplayFigures&) const = default;
};

}  // namespace halvorn
