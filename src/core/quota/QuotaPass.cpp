/*
 * Sets the time anchors of one quota computation, sorts steps near them into period tallies, and
 * assembles the snapshot. anchorsAt must come first, because PeriodTallies keeps references to the
 * anchors and calibration and builds its chart series from them. add runs for steps that pass
 * mayCount. finishSnapshot runs once at the end and moves the collected window steps and
 * conversation tallies out.
 */
#include "QuotaPass.h"

#include <algorithm>

#include "LocalCalendar.h"
#include "QuotaCalculator.h"

namespace halvorn::QuotaCalculator {

namespace {

// Seconds until a step leaves the rolling window: a step 4 hours old gives 18000 - 14400 = 3600,
// and one already out gives nothing.
std::optional<double> secondsUntilLeavingWindow(std::optional<Instant> stepTime, Instant now) {
    if (!stepTime) return std::nullopt;
    const double r = (*stepTime + rollingWindowSeconds) - now;
    if (r > 0) return r;
    return std::nullopt;
}

}  // namespace

Anchors anchorsAt(Instant now) {
    Anchors anchors;
    anchors.now = now;
    anchors.windowStart = now - rollingWindowSeconds;
    anchors.burnStart = now - burnRateSpanSeconds;
    anchors.activeSince = now - activityThresholdSeconds;
    anchors.futureLimit = now + futureToleranceSeconds;
    anchors.todayStart = LocalCalendar::startOfDay(now).value_or(now);
    // Goes six days back from today's midnight, so the week is seven calendar days counting today.
    anchors.weekStart = LocalCalendar::addingDays(-6, anchors.todayStart).value_or(anchors.todayStart);
    const Instant earliestCounted = std::min({anchors.windowStart, anchors.todayStart, anchors.weekStart});
    anchors.countedMiddle =
        (earliestCounted.secondsSinceReferenceDate + anchors.futureLimit.secondsSinceReferenceDate) / 2;
    // Example: an earliest bound of 0 and a future limit of 700000 give middle 350000, radius
    // 350001, and bounds -2 and 700002, each a second past the radius.
    anchors.countedRadius = (anchors.futureLimit - earliestCounted) / 2 + 1;
    anchors.countedLow = anchors.countedMiddle - anchors.countedRadius - 1;
    anchors.countedHigh = anchors.countedMiddle + anchors.countedRadius + 1;
    return anchors;
}

void PeriodTallies::add(const StepUsage& step, int64_t actual, ConversationTally& conversation) {
    const Instant t = step.timestamp;
    // Steps beyond the future tolerance count in no period. The rest are tested against each
    // period on its own, so one step can count in all three.
    if (t > anchors.futureLimit) return;
    if (t >= anchors.windowStart) {
        window.add(step);
        ++conversation.stepCount5h;
        conversation.actualTokens5h = saturatingAdd(conversation.actualTokens5h, actual);
        if (!earliestInWindow || t < *earliestInWindow) earliestInWindow = t;
        if (!latestInWindow || t > *latestInWindow) latestInWindow = t;
        if (t >= anchors.burnStart) recentTokens = saturatingAdd(recentTokens, actual);
        const bool afterSync = calibration.isCalibrated && t > calibration.syncInstant;
        if (afterSync) tokensAfterSync = saturatingAdd(tokensAfterSync, actual);
        // Each window step keeps the seconds until it leaves the window, its tokens, and whether
        // it came strictly after the sync.
        windowSteps.push_back({(t + rollingWindowSeconds) - anchors.now, static_cast<double>(actual), afterSync});
        series.addToFiveHours(t, actual);
    }
    if (t >= anchors.todayStart) {
        today.add(step);
        series.addToToday(t, actual);
    }
    if (t >= anchors.weekStart) {
        week.add(step);
        series.addToWeek(t, actual);
    }
}

QuotaSnapshot finishSnapshot(PeriodTallies& periods, RecordsFound found, const std::vector<ConversationRecord>& records,
                             const QuotaSettings& settings) {
    const Instant now = periods.anchors.now;
    const Calibration& calibration = periods.calibration;
    const double budget = settings.effectiveBudget5h();
    const int64_t windowActual = periods.window.actualTokens();
    // While calibrated, the consumption read off the client at the sync stands in for the steps
    // before it; every token recorded after the sync counts in full.
    const double rawUsed =
        usedShare(static_cast<double>(calibration.isCalibrated ? periods.tokensAfterSync : windowActual), budget,
                  calibration, now);

    QuotaSnapshot snapshot;
    snapshot.generatedAt = now;
    snapshot.budget5h = budget;
    // Ratios are clamped to 0...1, but the over-quota flag reads the raw share: a share of 1.2
    // gives remaining 0, used 1 and isOverQuota true.
    snapshot.remainingRatio = std::clamp(1 - rawUsed, 0.0, 1.0);
    snapshot.usedRatio = std::clamp(rawUsed, 0.0, 1.0);
    snapshot.isOverQuota = rawUsed > 1;
    snapshot.isCalibrated = calibration.isCalibrated;
    snapshot.tokensAfterSync = periods.tokensAfterSync;
    // With no step at all, latestStep stays -infinity and this is false.
    snapshot.isActivelyRunning = found.latestStep >= periods.anchors.activeSince.secondsSinceReferenceDate;
    snapshot.activeConversationCount5h = found.activeConversations;
    snapshot.burnRateTokensPerMinute = static_cast<double>(periods.recentTokens) / burnRateMinutes;
    // The earliest window step is the first to leave and free budget; the window is empty only
    // once the latest one has left.
    snapshot.nextRecoveryInSeconds = secondsUntilLeavingWindow(periods.earliestInWindow, now);
    snapshot.fullResetInSeconds = secondsUntilLeavingWindow(periods.latestInWindow, now);
    // windowSteps is moved out here, so these tallies cannot feed a second snapshot.
    snapshot.secondsUntilLimit = secondsUntilLimit({now, budget, calibration, rawUsed,
                                                    static_cast<double>(periods.recentTokens) / burnRateSpanSeconds,
                                                    std::move(periods.windowSteps)});
    snapshot.totals5h = periods.window;
    snapshot.totalsToday = periods.today;
    snapshot.totals7d = periods.week;
    snapshot.buckets5h = periods.series.fiveHourBuckets();
    snapshot.bucketsToday = periods.series.todayBuckets();
    snapshot.buckets7d = periods.series.weekBuckets();
    snapshot.recentConversations = recentConversations(std::move(found.tallies), records, windowActual);
    return snapshot;
}

}  // namespace halvorn::QuotaCalculator
