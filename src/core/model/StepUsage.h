#pragma once

#include <cstdint>
#include <limits>

#include "Instant.h"
#include "ModelName.h"

namespace halvorn {

// a + b, held at the int64 limits instead of overflowing.
inline int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

// What one model step of one conversation consumed, as read from one transcript line.
struct StepUsage {
    int64_t stepIndex = 0;  // negative synthetic indices for lines that give none
    Instant timestamp;
    int64_t inputTokens = 0;      // new (uncached) input
    int64_t cacheReadTokens = 0;  // served from the prompt cache: shown, never consumes quota
    int64_t outputTokens = 0;
    ModelName modelName = "Auto";  // shared per distinct name: copying one is free

    // The unit in which quota is consumed everywhere.
    int64_t actualTokens() const { return saturatingAdd(inputTokens, outputTokens); }

    bool operator==(const StepUsage&) const = default;
};

}  // namespace halvorn
