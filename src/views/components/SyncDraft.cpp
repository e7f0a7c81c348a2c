/*
 * seed resets the draft from a snapshot, adoptScanned overrides only a placeholder seed, and move
 * marks the value as the user's.
 */
#include "components/SyncDraft.h"

#include "components/SyncTexts.h"

namespace halvorn {

void SyncDraft::seed(double remainingRatio, bool scanned) {
    percent = SyncTexts::seedPercent(remainingRatio);
    source = scanned ? Source::scan : Source::placeholder;
}

bool SyncDraft::adoptScanned(double remainingRatio) {
    // A draft that is unseeded, scanned or moved by the user keeps its value.
    if (source != Source::placeholder) return false;
    seed(remainingRatio, true);
    return true;
}

void SyncDraft::move(double value) {
    percent = value;
    source = Source::user;
}

}  // namespace halvorn
