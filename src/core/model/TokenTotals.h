#pragma once

#include <cstdint>
#include <limits>

#include "StepUsage.h"

namespace halvorn {

// Token sums over the steps of one period. Sums saturate instead of overflowing.
struct TokenTotals {
    int64_t inputTokens = 0;
    int64_t cacheReadTokens = 0;
    int64_t outputTokens = 0;
    int64_t stepCount = 0;

    // Inline: the quota pass calls it for every step.
    void add(const StepUsage& step) {
        inputTokens = saturatingAdd(inputTokens, step.inputTokens);
        cacheReadTokens = saturatingAdd(cacheReadTokens, step.cacheReadTokens);
        outputTokens = saturatingAdd(outputTokens, step.outputTokens);
        stepCount = saturatingAdd(stepCount, 1);
    }

    int64_t actualTokens() const { return saturatingAdd(inputTokens, outputTokens); }
    // Share of all input that came from the cache; 0 when there was no input at all.
    double cacheHitRatio() const;

    bool operator==(const TokenTotals&) const = default;
};

}  // namespace halvorn
