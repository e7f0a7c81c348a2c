#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "StepIndexSet.h"
#include "model/FoldedSteps.h"
#include "model/Instant.h"
#include "model/ModelName.h"
#include "model/StepList.h"
#include "model/StepUsage.h"
#include "text/SharedString.h"

namespace halvorn {

// The running state of one transcript file, kept by the scanner between scans so that each scan
// reads only what was appended since.
struct CachedTranscript {
    Instant modificationDate;     // of the file at the last read
    uint64_t lastByteOffset = 0;  // bytes consumed: 0 or just past a line feed
    std::optional<SharedString> title;
    ModelName currentModel = "Auto";
    Instant lastModifiedAt;  // the file's modification instant; the time of steps that carry none
    StepIndexSet seenStepIndices;
    int64_t syntheticStepCounter = 0;  // synthetic indices handed out so far, across scans
    StepList steps;                    // in line order; records handed out share it
    FoldedSteps foldedSteps;           // the old steps before `steps`; their indices stay in the set

    bool operator==(const CachedTranscript&) const = default;
};

}  // namespace halvorn
