#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ConversationSummary.h"
#include "Instant.h"
#include "TimeBucket.h"
#include "TokenTotals.h"

namespace halvorn {

// The outcome of one quota computation.
struct QuotaSnapshot {
    Instant generatedAt;
    double budget5h = 0;
    double remainingRatio = 0;
    double usedRatio = 0;
    bool isOverQuota = false;
    bool isCalibrated = false;
    int64_t tokensAfterSync = 0;
    bool isActivelyRunning = false;
    int64_t activeConversationCount5h = 0;
    double burnRateTokensPerMinute = 0;
    std::optional<double> nextRecoveryInSeconds;
    std::optional<double> fullResetInSeconds;
    // Until the window is used up at the current burn rate: 0 when it is; absent when that does
    // not happen within five hours. Not part of the snapshot's JSON form.
    std::optional<double> secondsUntilLimit;
    TokenTotals totals5h;
    TokenTotals totalsToday;
    TokenTotals totals7d;
    std::vector<TimeBucket> buckets5h;
    std::vector<TimeBucket> bucketsToday;
    std::vector<TimeBucket> buckets7d;
    std::vector<ConversationSummary> recentConversations;

    // What is shown before the first computation: the default tier's budget, all of it left, no
    // buckets. Made on first request; every later request returns that same value.
    static const QuotaSnapshot& empty();

    bool operator==(const QuotaSnapshot&) const = default;
};

}  // namespace halvorn
