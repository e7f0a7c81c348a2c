#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "StepIndexSet.h"
#include "model/Instant.h"
#include "model/SharedString.h"
#include "model/StepUsage.h"

namespace halvorn {

// The running state of one transcript file, kept by the scanner between scans so that each scan
// reads only what was appended since.
struct CachedTranscript {
    Instant modificationDate;     // of the file at the last read
    uint64_t lastByteOffset = 0;  // bytes consumed: 0 or just past a line feed
    std::optional<std::string> title;
    SharedString currentModel = "Auto";
    Instant lastModifiedAt;  // the file's modification instant; the time of steps that carry none
    StepIndexSet seenStepIndices;
    int64_t syntheticStepCounter = 0;  // synthetic indices handed out so far, across scans
    std::vector<StepUsage> steps;      // in line order

    bool operator==(const CachedTranscript&) const = default;
};

}  // namespace halvorn
