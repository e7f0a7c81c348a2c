#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/ConversationRecord.h"

namespace halvorn {

// What changed under the data directory since the last scan, as a watch saw it.
struct TranscriptChanges {
    std::vector<std::string> conversations;  // folder names whose transcript may have changed in any way
    bool listing = false;                    // conversations may have been added, removed or renamed

    bool operator==(const TranscriptChanges&) const = default;
};

// What a rescan gives: every record, or, when no conversation came or went, only the records of
// the transcripts looked at, each with its place in the previous result. Handing out only those
// keeps a rescan's cost to what changed however long the history.
struct RecordChanges {
    bool whole = true;
    std::vector<ConversationRecord> records;  // whole: every record, in listing order
    std::vector<size_t> places;               // otherwise: records[i] replaces the record at places[i]

    // Brings the previous result up to this one; true when a record changed.
    bool applyTo(std::vector<ConversationRecord>& previous) &&;

    bool operator==(const RecordChanges&) const = default;
};

}  // namespace halvorn
