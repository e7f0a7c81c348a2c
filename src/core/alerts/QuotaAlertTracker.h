#pragma once

#include <cstdint>
#include <optional>

namespace halvorn {

// What a quota alert announces: the remaining share fell below 20 %, below 10 %, the quota is used
// up, or it climbed back to 50 % or more after one of those.
enum class QuotaAlert { below20, below10, usedUp, recovered };

// Decides, from the successive remaining percents the surfaces show, when the user is to be told.
// Each threshold speaks once when it is crossed downwards and is armed again only once the share
// is 5 points above it, so a figure wobbling around a threshold stays quiet. A drop across several
// thresholds at once speaks for the lowest only, so the first figure (at start-up) gives at most
// one alert, for the level it is at. "Recovered" follows only an alert.
class QuotaAlertTracker {
public:
    // `remainingPercent`: the shown whole percent; `isOverQuota`: more than the budget is used.
    // Returns the alert to send now, if any.
    std::optional<QuotaAlert> update(int64_t remainingPercent, bool isOverQuota);

    bool operator==(const QuotaAlertTracker&) const = default;

private:
    int announcedDepth_ = 0;  // 0 none, 1 below 20 %, 2 below 10 %, 3 used up
    bool recoveryPending_ = false;
};

}  // namespace halvorn
