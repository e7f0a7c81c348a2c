#include "QuotaCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "QuotaPass.h"

namespace halvorn::QuotaCalculator {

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
                if (anchors.mayCount(t)) [[unlikely]] {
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

    return finishSnapshot(periods, RecordsFound{latestStep, activeConversations, std::move(tallies)}, records,
                          settings);
}

}  // namespace halvorn::QuotaCalculator
