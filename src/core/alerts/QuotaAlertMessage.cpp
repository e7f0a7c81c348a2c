/*
 * Maps each alert kind to a localized title and body. The two threshold alerts and the recovered
 * alert share one body, remaining percent and time to the limit, while a used-up alert says
 * instead when recovery starts.
 */
#include "alerts/QuotaAlertMessage.h"

#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn {

namespace {

std::string remainingAndPace(const QuotaSnapshot& snapshot, Translate localize) {
    return fillTemplate(localize(HALVORN_TR_NOOP("Core", "剩余 %1% · %2")),
                        {std::to_string(StatusFigures::remainingPercent(snapshot)),
                         StatusFigures::timeToLimitText(snapshot.secondsUntilLimit, localize)});
}

std::string recoveryText(const QuotaSnapshot& snapshot, Translate localize) {
    // Without a step in the window the spent share is a calibration fading out: it comes back
    // gradually, with no first moment to name.
    if (!snapshot.nextRecoveryInSeconds) return localize(HALVORN_TR_NOOP("Core", "额度会随时间逐步恢复"));
    // Only an absent value takes the branch above; a present one, even zero, is formatted as a
    // duration here.
    return fillTemplate(localize(HALVORN_TR_NOOP("Core", "约 %1 后开始恢复")),
                        {TokenFormatter::duration(snapshot.nextRecoveryInSeconds)});
}

}  // namespace

QuotaAlertMessage quotaAlertMessage(QuotaAlert alert, const QuotaSnapshot& snapshot, Translate localize) {
    switch (alert) {
        case QuotaAlert::below20:
            return {localize(HALVORN_TR_NOOP("Core", "额度低于 20%")), remainingAndPace(snapshot, localize)};
        case QuotaAlert::below10:
            return {localize(HALVORN_TR_NOOP("Core", "额度低于 10%")), remainingAndPace(snapshot, localize)};
        case QuotaAlert::usedUp:
            return {localize(HALVORN_TR_NOOP("Core", "额度已用尽")), recoveryText(snapshot, localize)};
        // Recovered leaves the switch, so the return after it also serves any value outside the
        // four enumerators.
        case QuotaAlert::recovered: break;
    }
    return {localize(HALVORN_TR_NOOP("Core", "额度已恢复")), remainingAndPace(snapshot, localize)};
}

}  // namespace halvorn
