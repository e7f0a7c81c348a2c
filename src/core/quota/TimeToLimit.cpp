#include "TimeToLimit.h"

#include <algorithm>

#include "QuotaCalculator.h"

namespace halvorn::QuotaCalculator {

std::optional<double> secondsUntilLimit(WindowState window) {
    if (window.usedNow >= 1) return 0.0;
    const Calibration& calibration = window.calibration;
    std::vector<WindowStep>& steps = window.steps;

    // Ahead, the used share is linear in time between the instants where something changes: a step
    // leaves, the sync starts fading or stops counting. Each stretch between two of them is tested
    // for the crossing, in order.
    const double syncAge = window.now - calibration.syncInstant;  // seconds; negative while it is ahead
    const double fadeStart = std::max(0.0, -syncAge);
    const double calibrationEnd = rollingWindowSeconds - syncAge;
    std::vector<double> changes{0, rollingWindowSeconds};
    for (const WindowStep& step : steps) changes.push_back(step.leavesAfter);
    if (calibration.isCalibrated) {
        changes.push_back(fadeStart);
        changes.push_back(calibrationEnd);
    }
    std::erase_if(changes, [](double s) { return !(s >= 0 && s <= rollingWindowSeconds); });
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    std::sort(steps.begin(), steps.end(),
              [](const WindowStep& a, const WindowStep& b) { return a.leavesAfter < b.leavesAfter; });

    double allTokens = 0;
    double syncedTokens = 0;
    for (const WindowStep& step : steps) {
        allTokens += step.actual;
        if (step.afterSync) syncedTokens += step.actual;
    }
    size_t gone = 0;
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        const double from = changes[i];
        const double to = changes[i + 1];
        const double middle = (from + to) / 2;
        // Steps whose last counted instant falls before this stretch have left.
        while (gone < steps.size() && steps[gone].leavesAfter < middle) {
            allTokens -= steps[gone].actual;
            if (steps[gone].afterSync) syncedTokens -= steps[gone].actual;
            ++gone;
        }
        // The share at both ends of the stretch, with the steps that are inside along it; between
        // them it is a straight line.
        const bool calibrated = calibration.isCalibrated && middle < calibrationEnd;
        const double tokens = calibrated ? syncedTokens : allTokens;
        const Calibration counted = calibrated ? calibration : Calibration{};
        const auto usedAfter = [&](double seconds) {
            return usedShare(tokens + window.burnPerSecond * seconds, window.budget, counted, window.now + seconds);
        };
        const double usedAtStart = usedAfter(from);
        if (usedAtStart >= 1) return from;
        const double usedAtEnd = usedAfter(to);
        if (usedAtEnd >= 1) return std::min(to, from + (to - from) * (1 - usedAtStart) / (usedAtEnd - usedAtStart));
    }
    return std::nullopt;
}

}  // namespace halvorn::QuotaCalculator
