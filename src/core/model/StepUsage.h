#pragma once

#include <cstdint>

#include "Instant.h"
#include "SharedString.h"

namespace halvorn {

// What one model step of one conversation consumed, as read from one transcript line.
struct StepUsage {
    int64_t stepIndex = 0;  // negative synthetic indices for lines that give none
    Instant timestamp;
    int64_t inputTokens = 0;      // new (uncached) input
    int64_t cacheReadTokens = 0;  // served from the prompt cache: shown, never consumes quota
    int64_t outputTokens = 0;
    SharedString modelName = "Auto";

    // The unit in which quota is consumed everywhere.
    int64_t actualTokens() const;

    bool operator==(const StepUsage&) const = default;
};

}  // namespace halvorn
