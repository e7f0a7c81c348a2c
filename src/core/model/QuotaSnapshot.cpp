/*
 * Supplies the placeholder snapshot, built once by a function-local static on the first call; its
 * generatedAt is the time of that call.
 */
#include "QuotaSnapshot.h"

namespace halvorn {

const QuotaSnapshot& QuotaSnapshot::empty() {
    static const QuotaSnapshot value = [] {
        QuotaSnapshot snapshot;
        snapshot.generatedAt = Instant::now();
        snapshot.budget5h = 10000000;
        snapshot.remainingRatio = 1.0;
        return snapshot;
    }();
    return value;
}

}  // namespace halvorn
