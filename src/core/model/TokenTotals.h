#pragma once

#include <cstdint>

#include "StepUsage.h"

namespace halvorn {

// Token sums over the steps of one period. Sums saturate instead of overflowing.
struct TokenTotals {
    int64_t inputTokens = 0;
    int64_t cacheReadTokens = 0;
    int64_t outputTokens = 0;
    int64_t stepCount = 0;

    void add(const StepUsage& step);

    int64_t actualTokens() const;
    // Share of all input that came from the cache; 0 when there was no input at all.
    double cacheHitRatio() const;

    bool operator==(const TokenTotals&) const = default;
};

// a + b, held at the int64 limits instead of overflowing.
int64_t saturatingAdd(int64_t a, int64_t b);

}  // namespace halvorn
