#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "ActivitySeries.h"
#include "QuotaRules.h"
#include "RecentConversations.h"
#include "TimeToLimit.h"
#include "model/ConversationRecord.h"
#include "model/Instant.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"
#include "model/TokenTotals.h"

// The parts of one quota computation that the one-shot pass over every record and the tracker that
// follows changes share, so that both count a step exactly the same way.
namespace halvorn::QuotaCalculator {

inline constexpr double activityThresholdSeconds = 90;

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

    // Whether a step at `t` may lie in some period (the exact test is PeriodTallies::add's).
    bool mayCount(Instant t) const { return std::fabs(t.secondsSinceReferenceDate - countedMiddle) <= countedRadius; }
};

Anchors anchorsAt(Instant now);

// What the steps inside the three periods add up to.
struct PeriodTallies {
    PeriodTallies(const Anchors& anchors, const Calibration& calibration)
        : anchors(anchors),
          calibration(calibration),
          series(anchors.windowStart, anchors.todayStart, anchors.futureLimit, anchors.weekStart) {}

    // For a step near the periods. Out of line: a call here, for the few steps near `now`, keeps
    // the loop over all steps free of register spills.
    [[gnu::noinline]] void add(const StepUsage& step, int64_t actual, ConversationTally& conversation);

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

// What a pass over the records found besides the period tallies.
struct RecordsFound {
    double latestStep = 0;  // of all steps of all records, whatever their age; -infinity for none
    int64_t activeConversations = 0;
    // At least the tallies of the records that make the recent list, in any order.
    std::vector<ConversationTally> tallies;
};

// The snapshot, from a pass's findings.
QuotaSnapshot finishSnapshot(PeriodTallies& periods, RecordsFound found, const std::vector<ConversationRecord>& records,
                             const QuotaSettings& settings);

}  // namespace halvorn::QuotaCalculator
