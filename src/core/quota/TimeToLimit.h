#pragma once

#include <optional>
#include <vector>

#include "model/ConversationRecord.h"
#include "model/Instant.h"
#include "model/QuotaSettings.h"

namespace halvorn::QuotaCalculator {

// When the five-hour window would be used up if tokens kept burning at the snapshot's burn rate:
// the snapshot's own arithmetic carried forward, with the recorded steps leaving the window as
// time passes and a sync's figure fading out. 0 when the window is used up already; absent when
// that does not happen within the next five hours. Pure, like `computeSnapshot`, and takes the
// same arguments.
std::optional<double> secondsUntilLimit(const std::vector<ConversationRecord>& records, const QuotaSettings& settings,
                                        Instant now);

}  // namespace halvorn::QuotaCalculator
