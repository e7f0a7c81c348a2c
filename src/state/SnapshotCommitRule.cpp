#include "SnapshotCommitRule.h"

#include <cmath>

namespace halvorn {

namespace {

double percentShown(double ratio) { return std::round(ratio * 100); }  // halves away from zero

}  // namespace

bool shouldCommitSnapshot(const QuotaSnapshot& candidate, const QuotaSnapshot& published, Instant now,
                          Instant lastCommitAt) {
    if (candidate.totals5h.stepCount != published.totals5h.stepCount) return true;
    if (candidate.totals5h.actualTokens() != published.totals5h.actualTokens()) return true;
    if (candidate.totals7d.actualTokens() != published.totals7d.actualTokens()) return true;
    if (candidate.activeConversationCount5h != published.activeConversationCount5h) return true;
    if (candidate.isCalibrated != published.isCalibrated) return true;
    if (candidate.budget5h != published.budget5h) return true;
    if (percentShown(candidate.remainingRatio) != percentShown(published.remainingRatio)) return true;
    if (candidate.isActivelyRunning != published.isActivelyRunning) return true;
    return now - lastCommitAt >= 60;
}

}  // namespace halvorn
