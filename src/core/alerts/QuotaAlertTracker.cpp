#include "alerts/QuotaAlertTracker.h"

#include <algorithm>

namespace halvorn {

namespace {

// How deep the share is: 0 at 20 % or more, 1 below 20 %, 2 below 10 %, 3 used up.
int depthOf(int64_t percent, bool isOverQuota) {
    if (isOverQuota || percent <= 0) return 3;
    if (percent < 10) return 2;
    if (percent < 20) return 1;
    return 0;
}

// How many thresholds stay announced at this share: each is armed again 5 points above itself
// (25 %, 15 %, 5 %).
int depthStillAnnounced(int64_t percent, bool isOverQuota) {
    if (isOverQuota || percent < 5) return 3;
    if (percent < 15) return 2;
    if (percent < 25) return 1;
    return 0;
}

QuotaAlert alertFor(int depth) {
    switch (depth) {
        case 1: return QuotaAlert::below20;
        case 2: return QuotaAlert::below10;
        default: return QuotaAlert::usedUp;
    }
}

}  // namespace

std::optional<QuotaAlert> QuotaAlertTracker::update(int64_t remainingPercent, bool isOverQuota) {
    announcedDepth_ = std::min(announcedDepth_, depthStillAnnounced(remainingPercent, isOverQuota));
    const int depth = depthOf(remainingPercent, isOverQuota);
    if (depth > announcedDepth_) {
        announcedDepth_ = depth;
        recoveryPending_ = true;
        return alertFor(depth);
    }
    if (recoveryPending_ && !isOverQuota && remainingPercent >= 50) {
        recoveryPending_ = false;
        return QuotaAlert::recovered;
    }
    return std::nullopt;
}

}  // namespace halvorn
