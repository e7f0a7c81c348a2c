#pragma once

#include <cstdint>

#include "model/UsageSlot.h"

namespace halvorn {

// Steps and tokens summed over some stretch of history; every sum saturates.
struct UsageTotals {
    int64_t steps = 0;
    int64_t inputTokens = 0;  // new input
    int64_t outputTokens = 0;
    int64_t cacheReadTokens = 0;

    // New input plus output: what the quota counts.
    int64_t actualTokens() const { return saturatingAdd(inputTokens, outputTokens); }
    void add(const UsageSlot& slot) {
        steps = saturatingAdd(steps, slot.steps);
        inputTokens = saturatingAdd(inputTokens, slot.inputTokens);
        outputTokens = saturatingAdd(outputTokens, slot.outputTokens);
        cacheReadTokens = saturatingAdd(cacheReadTokens, slot.cacheReadTokens);
    }
    void add(const UsageTotals& other) {
        steps = saturatingAdd(steps, other.steps);
        inputTokens = saturatingAdd(inputTokens, other.inputTokens);
        outputTokens = saturatingAdd(outputTokens, other.outputTokens);
        cacheReadTokens = saturatingAdd(cacheReadTokens, other.cacheReadTokens);
    }

    bool operator==(const UsageTotals&) const = default;
};

}  // namespace halvorn
