/*
 * Folds watch reports into three facts and hands the named ones over as one TranscriptChanges.
 */
#include "PendingChanges.h"

namespace halvorn {

void PendingChanges::add(const DirectoryChange& change) {
    switch (change.kind) {
        case DirectoryChange::Kind::listing: listing_ = true; break;
        case DirectoryChange::Kind::transcript: conversations_.insert(change.conversation); break;
        // A missed report only sets fullScanDue; take does not pass it on but still clears it.
        case DirectoryChange::Kind::missed: fullScanDue_ = true; break;
    }
}

void PendingChanges::clear() {
    conversations_.clear();
    listing_ = false;
    fullScanDue_ = false;
}

TranscriptChanges PendingChanges::take() {
    TranscriptChanges changes;
    changes.listing = listing_;
    changes.conversations.assign(conversations_.begin(), conversations_.end());
    clear();
    return changes;
}

}  // namespace halvorn
