#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/ConversationRecord.h"
#include "model/ConversationSummary.h"
#include "model/Instant.h"

namespace halvorn {

// What the step pass learns about one record with steps, before the texts of its digest are
// copied (only the few listed digests ever get them).
struct ConversationTally {
    size_t recordIndex = 0;
    Instant lastActiveAt;
    int64_t stepCount5h = 0;
    int64_t actualTokens5h = 0;
    int64_t totalActualTokens = 0;
};

// The digests of the most recently active conversations, latest first; equal instants keep the
// records' order. Shares are of `windowActualTokens`, the whole window's consumption.
std::vector<ConversationSummary> recentConversations(std::vector<ConversationTally> tallies,
                                                     const std::vector<ConversationRecord>& records,
                                                     int64_t windowActualTokens);

inline constexpr size_t recentConversationLimit = 4;

// The key the recent list orders by, latest first. Not-a-number orders as the earliest instant, so
// the ordering stays a strict weak one; every list of recent conversations must use this one rule.
inline double recencyOf(Instant instant) {
    const double t = instant.secondsSinceReferenceDate;
    return std::isnan(t) ? -std::numeric_limits<double>::infinity() : t;
}

}  // namespace halvorn
