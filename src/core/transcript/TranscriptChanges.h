#pragma once

#include <string>
#include <vector>

namespace halvorn {

// What changed under the data directory since the last scan, as a watch saw it.
struct TranscriptChanges {
    std::vector<std::string> conversations;  // folder names whose transcript may have changed in any way
    bool listing = false;                    // conversations may have been added, removed or renamed

    bool operator==(const TranscriptChanges&) const = default;
};

}  // namespace halvorn
