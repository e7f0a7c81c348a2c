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

// The share of the budget in use at `at`: `countedTokens` over the budget (taken as at least one
// token) and, while `calibration` holds, what is left of the synced figure, which fades out
// linearly over the window from the sync's instant on. Not held to 0...1: above 1 is over the
// quota. The caller picks the tokens that count: the window's, or while calibrated only those
// recorded after the sync.
double usedShare(double countedTokens, double budget, const Calibration& calibration, Instant at);

}  // namespace halvorn::QuotaCalculator
