#pragma once

#include <vector>

#include "model/ConversationRecord.h"
#include "model/Instant.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"

// Turns the scanner's records, the settings and one instant into the quota picture. Stateless.
namespace halvorn::QuotaCalculator {

// The quota window, and also the recovery horizon, the calibration decay span and the maximum
// age of a valid sync.
inline constexpr double rollingWindowSeconds = 18000;

// Pure: reads only its arguments (and the local time zone), so it may run on any thread. One
// pass over all steps, allocating only for the few inside the window; the time to the limit is
// carried forward from what that pass found. It never fails. A record's folded steps take part
// through their sums only, which is exact while they are older than the week of `now`.
QuotaSnapshot computeSnapshot(const std::vector<ConversationRecord>& records, const QuotaSettings& settings,
                              Instant now);

}  // namespace halvorn::QuotaCalculator
