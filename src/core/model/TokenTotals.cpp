/*
 * Computes the cached share of input, summing in doubles so large totals cannot overflow.
 */
#include "TokenTotals.h"

namespace halvorn {

double TokenTotals::cacheHitRatio() const {
    const double all = static_cast<double>(inputTokens) + static_cast<double>(cacheReadTokens);
    return all < 1 ? 0.0 : static_cast<double>(cacheReadTokens) / all;
}

}  // namespace halvorn
