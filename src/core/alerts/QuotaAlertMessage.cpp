#include "alerts/QuotaAlertMessage.h"

#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn {

namespace {

std::string remainingAndPace(const QuotaSnapshot& snapshot) {
    return "剩余 " + std::to_string(StatusFigures::remainingPercent(snapshot)) + "% · " +
           StatusFigures::timeToLimitText(snapshot.secondsUntilLimit);
}

std::string recoveryText(const QuotaSnapshot& snapshot) {
    // Without a step in the window the spent share is a calibration fading out: it comes back
    // gradually, with no first moment to name.
    if (!snapshot.nextRecoveryInSeconds) return "额度会随时间逐步恢复";
    return "约 " + TokenFormatter::duration(snapshot.nextRecoveryInSeconds) + " 后开始恢复";
}

}  // namespace

QuotaAlertMessage quotaAlertMessage(QuotaAlert alert, const QuotaSnapshot& snapshot) {
    switch (alert) {
        case QuotaAlert::below20: return {"额度低于 20%", remainingAndPace(snapshot)};
        case QuotaAlert::below10: return {"额度低于 10%", remainingAndPace(snapshot)};
        case QuotaAlert::usedUp: return {"额度已用尽", recoveryText(snapshot)};
        case QuotaAlert::recovered: break;
    }
    return {"额度已恢复", remainingAndPace(snapshot)};
}

}  // namespace halvorn
