#pragma once

#include <string>

#include "alerts/QuotaAlertTracker.h"
#include "model/QuotaSnapshot.h"
#include "text/TranslatableText.h"

namespace halvorn {

// What a quota alert says.
struct QuotaAlertMessage {
    std::string title;  // "额度低于 20%", "额度低于 10%", "额度已用尽", "额度已恢复"
    // The remaining share and the time to the limit ("剩余 19% · 按当前速度约 1h 20m 后用尽"); for a
    // used-up quota, when it starts to come back ("约 2h 5m 后开始恢复").
    std::string body;
    bool operator==(const QuotaAlertMessage&) const = default;
};

// In the source language unless a translator is given.
QuotaAlertMessage quotaAlertMessage(QuotaAlert alert, const QuotaSnapshot& snapshot, Translate localize = untranslated);

}  // namespace halvorn
