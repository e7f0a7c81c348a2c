#include "TranscriptChanges.h"

namespace halvorn {

bool RecordChanges::applyTo(std::vector<ConversationRecord>& previous) && {
    if (whole) {
        if (previous == records) return false;
        previous = std::move(records);
        return true;
    }
    bool changed = false;
    for (size_t i = 0; i < records.size() && i < places.size(); ++i) {
        // A place past the end cannot come from the scan that made `previous`; the next full
        // scan sets things right.
        if (places[i] >= previous.size() || previous[places[i]] == records[i]) continue;
        previous[places[i]] = std::move(records[i]);
        changed = true;
    }
    return changed;
}

}  // namespace halvorn
