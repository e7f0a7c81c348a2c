#pragma once

#include <string>
#include <unordered_set>

#include "DirectoryWatcher.h"
#include "transcript/TranscriptChanges.h"

namespace halvorn {

// What a watch has reported since the last scan started, gathered for the next one: each
// conversation once however often it was written, and whether only a full scan will do.
class PendingChanges {
public:
    void add(const DirectoryChange& change);
    // A full scan is under way: it answers for everything reported before it started.
    void clear();

    bool empty() const { return !fullScanDue_ && !listing_ && conversations_.empty(); }
    bool fullScanDue() const { return fullScanDue_; }
    void requireFullScan() { fullScanDue_ = true; }
    // The changes for a rescan of what was named; leaves nothing pending.
    TranscriptChanges take();

private:
    std::unordered_set<std::string> conversations_;
    bool listing_ = false;
    bool fullScanDue_ = false;
};

}  // namespace halvorn
