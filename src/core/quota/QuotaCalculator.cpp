#include "QuotaCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "ActivitySeries.h"
#include "LocalCalendar.h"
#include "QuotaRules.h"
#include "RecentConversations.h"
#include "TimeToLimit.h"
#include "model/TokenTotals.h"

namespace halvorn::QuotaCalculator {

namespace {

constexpr double activityThresholdSeconds = 90;

struct Anchors {
    Instant now;
    Instant windowStart;
    Instant burnStart;
    Instant activeSince;
    Instant futureLimit;
    Instant todayStart;
    Instant weekStart;
    // A step in some period lies within `countedRadius` of `countedMiddle`, a span a little wider
    // than the periods' so that one comparison can skip the many steps outside every period
    // without rounding ever dropping one at a bound; the exact bounds are tested afterwards.
    double countedMiddle = 0;
    double countedRadius = 0;
    // Beyond these, a second's margin past that span, no step is even near a period.
    double countedLow = 0;
    double countedHigh = 0;
};

Anchors anchorsAt(Instant now) {
    Anchors anchors;
    anchors.now = now;
    anchors.windowStart = now - rollingWindowSeconds;
    anchors.burnStart = now - burnRateSpanSeconds;
    anchors.activeSince = now - activityThresholdSeconds;
    anchors.futureLimit = now + futureToleranceSeconds;
    anchors.todayStart = LocalCalendar::startOfDay(now).value_or(now);
    anchors.weekStart = LocalCalendar::addingDays(-6, anchors.todayStart).value_or(anchors.todayStart);
    const Instant earliestCounted = std::min({anchors.windowStart, anchors.todayStart, anchors.weekStart});
    anchors.countedMiddle =
        (earliestCounted.secondsSinceReferenceDate + anchors.futureLimit.secondsSinceReferenceDate) / 2;
    anchors.countedRadius = (anchors.futureLimit - earliestCounted) / 2 + 1;
    anchors.countedLow = anchors.countedMiddle - anchors.countedRadius - 1;
    anchors.countedHigh = anchors.countedMiddle + anchors.countedRadius + 1;
    return anchors;
}

// What the steps inside the three periods add up to.
struct PeriodTallies {
    PeriodTallies(const Anchors& anchors, const Calibration& calibration)
        : anchors(anchors),
          calibration(calibration),
          series(anchors.windowStart, anchors.todayStart, anchors.futureLimit, anchors.weekStart) {}

    // For a step near the periods. Out of line: a call here, for the few steps near `now`, keeps
    // the loop over all steps free of register spills.
    [[gnu::noinline]] void add(const StepUsage& step, int64_t actual, ConversationTally& conversation) {
        const Instant t = step.timestamp;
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

    const Anchors& anchors;
    const Calibration& calibration;
    ActivitySeries series;
    TokenTotals window;
    TokenTotals today;
    TokenTotals week;
    int64_t recentTokens = 0;     // window steps at or after burn start
    int64_t tokensAfterSync = 0;  // window steps strictly after the sync, while calibrated
    std::optional<Instant> earliestInWindow;
    std::optional<Instant> latestInWindow;
    std::vector<WindowStep> windowSteps;  // what the time to the limit carries forward
};

std::optional<double> secondsUntilLeavingWindow(std::optional<Instant> stepTime, Instant now) {
    if (!stepTime) return std::nullopt;
    const double r = (*stepTime + rollingWindowSeconds) - now;
    if (r > 0) return r;
    return std::nullopt;
}

}  // namespace

QuotaSnapshot computeSnapshot(const std::vector<ConversationRecord>& records, const QuotaSettings& settings,
                              Instant now) {
    const Calibration calibration = calibrationOf(settings, now);
    const Anchors anchors = anchorsAt(now);
    PeriodTallies periods(anchors, calibration);
    // Of all steps of all records, whatever their age; -infinity while there is none.
    double latestStep = -std::numeric_limits<double>::infinity();
    int64_t activeConversations = 0;
    std::vector<ConversationTally> tallies;
    tallies.reserve(records.size());

    for (size_t recordIndex = 0; recordIndex < records.size(); ++recordIndex) {
        const ConversationRecord& record = records[recordIndex];
        if (!record.hasSteps()) continue;
        ConversationTally tally{recordIndex, record.lastModifiedAt, 0, 0, 0};
        // Folded steps come first in line order and lie outside every period: only their sums
        // take part, and the kept steps continue them in the same order.
        int64_t recordActual = record.foldedSteps.actualTokens;
        double newestStep = record.foldedSteps.newestTimestamp.secondsSinceReferenceDate;

        // Most conversations have no step near any period: their list's summary gives what the
        // pass below would, without reading a step.
        const StepList::Summary& kept = record.steps.summary();
        if (kept.actualTokensExact && (kept.latest < anchors.countedLow || kept.earliest > anchors.countedHigh)) {
            recordActual = saturatingAdd(recordActual, kept.actualTokens);
            newestStep = std::max(newestStep, kept.latest);
        } else {
            for (const StepUsage& step : record.steps) {
                const Instant t = step.timestamp;
                const int64_t actual = saturatingAdd(step.inputTokens, step.outputTokens);
                recordActual = saturatingAdd(recordActual, actual);
                newestStep = std::max(newestStep, t.secondsSinceReferenceDate);
                // Most steps are older than every period; they stop here.
                if (std::fabs(t.secondsSinceReferenceDate - anchors.countedMiddle) <= anchors.countedRadius)
                    [[unlikely]] {
                    periods.add(step, actual, tally);
                }
            }
        }

        tally.totalActualTokens = recordActual;
        // Only a strictly later step replaces the modification instant.
        if (newestStep > tally.lastActiveAt.secondsSinceReferenceDate) tally.lastActiveAt = Instant{newestStep};
        latestStep = std::max(latestStep, newestStep);
        if (tally.stepCount5h > 0) ++activeConversations;
        tallies.push_back(tally);
    }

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
    snapshot.remainingRatio = std::clamp(1 - rawUsed, 0.0, 1.0);
    snapshot.usedRatio = std::clamp(rawUsed, 0.0, 1.0);
    snapshot.isOverQuota = rawUsed > 1;
    snapshot.isCalibrated = calibration.isCalibrated;
    snapshot.tokensAfterSync = periods.tokensAfterSync;
    snapshot.isActivelyRunning = latestStep >= anchors.activeSince.secondsSinceReferenceDate;
    snapshot.activeConversationCount5h = activeConversations;
    snapshot.burnRateTokensPerMinute = static_cast<double>(periods.recentTokens) / burnRateMinutes;
    snapshot.nextRecoveryInSeconds = secondsUntilLeavingWindow(periods.earliestInWindow, now);
    snapshot.fullResetInSeconds = secondsUntilLeavingWindow(periods.latestInWindow, now);
    snapshot.secondsUntilLimit = secondsUntilLimit({now, budget, calibration, rawUsed,
                                                    static_cast<double>(periods.recentTokens) / burnRateSpanSeconds,
                                                    std::move(periods.windowSteps)});
    snapshot.totals5h = periods.window;
    snapshot.totalsToday = periods.today;
    snapshot.totals7d = periods.week;
    snapshot.buckets5h = periods.series.fiveHourBuckets();
    snapshot.bucketsToday = periods.series.todayBuckets();
    snapshot.buckets7d = periods.series.weekBuckets();
    snapshot.recentConversations = recentConversations(std::move(tallies), records, windowActual);
    return snapshot;
}

}  // namespace halvorn::QuotaCalculator
