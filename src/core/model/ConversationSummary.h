#pragma once

#include <cstdint>
#include <string>

#include "Instant.h"

namespace halvorn {

// Digest of one recently active conversation inside a snapshot.
struct ConversationSummary {
    std::string id;
    std::string title;
    std::string modelName;
    Instant lastActiveAt;
    int64_t stepCount5h = 0;
    int64_t actualTokens5h = 0;
    int64_t totalActualTokens = 0;
    double shareOf5h = 0;  // of the whole window's actual tokens, 0...1

    bool operator==(const ConversationSummary&) const = default;
};

}  // namespace halvorn
