#pragma once

#include "FoldedSteps.h"
#include "Instant.h"
#include "ModelName.h"
#include "StepList.h"
#include "text/SharedString.h"

namespace halvorn {

// One conversation with every distinct step read from its transcript so far.
struct ConversationRecord {
    // The scanner hands a record of every conversation out on every scan: its texts and steps are
    // shared with the scanner's cache rather than copied.
    SharedString id;  // the conversation directory's name
    SharedString title;
    ModelName currentModel = "Auto";
    Instant lastModifiedAt;
    StepList steps;  // in transcript line order; shared with the scanner's cache, copied on change
    // The steps before `steps` in line order that were too old to keep one by one; empty unless
    // the scanner was asked to fold.
    FoldedSteps foldedSteps;

    // Whether any step was recorded, kept or folded.
    bool hasSteps() const { return !steps.empty() || !foldedSteps.empty(); }

    bool operator==(const ConversationRecord&) const = default;
};

}  // namespace halvorn
