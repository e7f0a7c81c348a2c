#include "TokenTotals.h"

#include <limits>

namespace halvorn {

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

int64_t StepUsage::actualTokens() const { return saturatingAdd(inputTokens, outputTokens); }

void TokenTotals::add(const StepUsage& step) {
    inputTokens = saturatingAdd(inputTokens, step.inputTokens);
    cacheReadTokens = saturatingAdd(cacheReadTokens, step.cacheReadTokens);
    outputTokens = saturatingAdd(outputTokens, step.outputTokens);
    stepCount = saturatingAdd(stepCount, 1);
}

int64_t TokenTotals::actualTokens() const { return saturatingAdd(inputTokens, outputTokens); }

double TokenTotals::cacheHitRatio() const {
    const double all = static_cast<double>(inputTokens) + static_cast<double>(cacheReadTokens);
    return all < 1 ? 0.0 : static_cast<double>(cacheReadTokens) / all;
}

}  // namespace halvorn
