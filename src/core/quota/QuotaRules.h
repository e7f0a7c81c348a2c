#pragma once

#include "model/Instant.h"
#include "model/QuotaSettings.h"

// The rules the snapshot and the projection of the window share, so both read the same state the
// same way.
namespace halvorn::QuotaCalculator {

inline constexpr double burnRateSpanSeconds = 300;
inline constexpr double burnRateMinutes = 5.0;
inline constexpr double futureToleranceSeconds = 5;
inline constexpr double syncSkewToleranceSeconds = 5;
inline constexpr double percentScale = 100;

struct Calibration {
    bool isCalibrated = false;
    Instant syncInstant;
    double syncedPercent = percentScale;
};

// A user-entered remaining figure counts while it is younger than the window; a sync stamped a
// little in the future is tolerated as clock skew.
Calibration calibrationOf(const QuotaSettings& settings, Instant now);

}  // namespace halvorn::QuotaCalculator
