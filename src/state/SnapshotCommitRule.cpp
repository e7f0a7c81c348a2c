/*
 * Compares the shown figures one by one and commits on the first that differs; only when all match
 * does the time since the last commit decide. For example, identical figures with the last commit
 * 30 before `now` give false, and 60 or more before give true, in Instant's units.
 */
#include "SnapshotCommitRule.h"

#include "model/StatusFigures.h"

namespace halvorn {

bool shouldCommitSnapshot(const QuotaSnapshot& candidate, const QuotaSnapshot& published, Instant now,
                          Instant lastCommitAt) {
    if (candidate.totals5h.stepCount != published.totals5h.stepCount) return true;
    if (candidate.totals5h.actualTokens() != published.totals5h.actualTokens()) return true;
    if (candidate.totals7d.actualTokens() != published.totals7d.actualTokens()) return true;
    if (candidate.activeConversationCount5h != published.activeConversationCount5h) return true;
    if (candidate.isCalibrated != published.isCalibrated) return true;
    if (candidate.budget5h != published.budget5h) return true;
    if (StatusFigures::remainingPercent(candidate) != StatusFigures::remainingPercent(published)) return true;
    if (candidate.isActivelyRunning != published.isActivelyRunning) return true;
    return now - lastCommitAt >= 60;
}

}  // namespace halvorn
