#pragma once

#include <string>
#include <vector>

#include "Instant.h"
#include "StepUsage.h"

namespace halvorn {

// One conversation with every distinct step read from its transcript so far.
struct ConversationRecord {
    std::string id;  // the conversation directory's name
    std::string title;
    std::string currentModel = "Auto";
    Instant lastModifiedAt;
    std::vector<StepUsage> steps;  // in transcript line order

    bool operator==(const ConversationRecord&) const = default;
};

}  // namespace halvorn
