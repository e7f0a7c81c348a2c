#include "TimeToLimit.h"

#include <algorithm>

#include "QuotaCalculator.h"
#include "QuotaRules.h"
#include "model/TokenTotals.h"

namespace halvorn::QuotaCalculator {

namespace {

// A step inside the window today, as the projection needs it.
struct WindowStep {
    double leavesAfter = 0;  // seconds from now; the step still counts at that instant
    double actual = 0;
    bool afterSync = false;  // counted while the window is calibrated
};

// What is left of the window on one stretch of the future, where every term is linear in time.
struct Stretch {
    double tokens = 0;       // of the steps still inside
    double fadingShare = 0;  // of the synced figure, at the stretch's start
    double fadingSlope = 0;  // per second
};

}  // namespace

std::optional<double> secondsUntilLimit(const std::vector<ConversationRecord>& records, const QuotaSettings& settings,
                                        Instant now) {
    const Calibration calibration = calibrationOf(settings, now);
    const Instant windowStart = now - rollingWindowSeconds;
    const Instant burnStart = now - burnRateSpanSeconds;
    const Instant futureLimit = now + futureToleranceSeconds;

    std::vector<WindowStep> window;
    TokenTotals windowTotals;
    int64_t tokensAfterSync = 0;
    int64_t recentTokens = 0;
    for (const ConversationRecord& record : records) {
        for (const StepUsage& step : record.steps) {
            const Instant t = step.timestamp;
            if (!(t >= windowStart && t <= futureLimit)) continue;
            const int64_t actual = saturatingAdd(step.inputTokens, step.outputTokens);
            const bool afterSync = calibration.isCalibrated && t > calibration.syncInstant;
            windowTotals.add(step);
            if (afterSync) tokensAfterSync = saturatingAdd(tokensAfterSync, actual);
            if (t >= burnStart) recentTokens = saturatingAdd(recentTokens, actual);
            window.push_back({(t + rollingWindowSeconds) - now, static_cast<double>(actual), afterSync});
        }
    }

    const double divisor = std::max(settings.effectiveBudget5h(), 1.0);
    const double syncedUsed = 1 - calibration.syncedPercent / percentScale;
    // Now, exactly as the snapshot reckons it.
    double usedNow = 0;
    if (calibration.isCalibrated) {
        const double decay = std::max(0.0, 1 - std::max(0.0, now - calibration.syncInstant) / rollingWindowSeconds);
        usedNow = static_cast<double>(tokensAfterSync) / divisor + syncedUsed * decay;
    } else {
        usedNow = static_cast<double>(windowTotals.actualTokens()) / divisor;
    }
    if (usedNow >= 1) return 0.0;

    // Ahead, the used share is linear in time between the instants where something changes: a step
    // leaves, the sync starts fading or stops counting. Each stretch between two of them is tested
    // for the crossing, in order.
    const double burnPerSecond = static_cast<double>(recentTokens) / burnRateSpanSeconds;
    const double syncAge = now - calibration.syncInstant;  // seconds; negative while it is ahead
    const double fadeStart = std::max(0.0, -syncAge);
    const double calibrationEnd = rollingWindowSeconds - syncAge;
    std::vector<double> changes{0, rollingWindowSeconds};
    for (const WindowStep& step : window) changes.push_back(step.leavesAfter);
    if (calibration.isCalibrated) {
        changes.push_back(fadeStart);
        changes.push_back(calibrationEnd);
    }
    std::erase_if(changes, [](double s) { return !(s >= 0 && s <= rollingWindowSeconds); });
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    std::sort(window.begin(), window.end(),
              [](const WindowStep& a, const WindowStep& b) { return a.leavesAfter < b.leavesAfter; });

    double allTokens = 0;
    double syncedTokens = 0;
    for (const WindowStep& step : window) {
        allTokens += step.actual;
        if (step.afterSync) syncedTokens += step.actual;
    }
    size_t gone = 0;
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        const double from = changes[i];
        const double to = changes[i + 1];
        const double middle = (from + to) / 2;
        // Steps whose last counted instant falls before this stretch have left.
        while (gone < window.size() && window[gone].leavesAfter < middle) {
            allTokens -= window[gone].actual;
            if (window[gone].afterSync) syncedTokens -= window[gone].actual;
            ++gone;
        }
        const bool calibrated = calibration.isCalibrated && middle < calibrationEnd;
        Stretch stretch{calibrated ? syncedTokens : allTokens, 0, 0};
        if (calibrated) {
            const double fadedAtStart = std::max(0.0, from - fadeStart) / rollingWindowSeconds;
            stretch.fadingShare =
                syncedUsed * std::max(0.0, 1 - std::max(0.0, syncAge) / rollingWindowSeconds - fadedAtStart);
            if (middle > fadeStart) stretch.fadingSlope = -syncedUsed / rollingWindowSeconds;
        }
        const double usedAtStart = (stretch.tokens + burnPerSecond * from) / divisor + stretch.fadingShare;
        const double slope = burnPerSecond / divisor + stretch.fadingSlope;
        if (usedAtStart >= 1) return from;
        const double usedAtEnd = usedAtStart + slope * (to - from);
        if (usedAtEnd >= 1) return std::min(to, from + (1 - usedAtStart) / slope);
    }
    return std::nullopt;
}

}  // namespace halvorn::QuotaCalculator
