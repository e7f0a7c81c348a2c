/*
 * Pure arithmetic for the activity chart, with no widgets.
 */
#include "components/ActivityChartGeometry.h"

#include <algorithm>

namespace halvorn::ActivityChartGeometry {

double maxTokens(const std::vector<TimeBucket>& buckets) {
    // Starting at 1 keeps barHeight from dividing by zero when every bucket is empty.
    double most = 1;
    for (const TimeBucket& bucket : buckets) most = std::max(most, static_cast<double>(bucket.actualTokens));
    return most;
}

double barHeight(int64_t actualTokens, double maxTokens) {
    const double t = static_cast<double>(actualTokens);
    if (t < 1) return 3;
    const double r = t / maxTokens;
    if (r >= 1) return rowHeight;
    if (r < 0.11) return 5;
    // With a maximum of 1000, 400 tokens give 42 x 0.4 = 16.8, while 100 tokens, ratio 0.1, give
    // 5.
    return std::max(rowHeight * r, 5.0);
}

double barSpacing(size_t bucketCount) { return bucketCount < 19 ? 4.5 : 3; }

std::vector<size_t> axisLabelIndices(size_t bucketCount) {
    if (bucketCount == 0) return {};
    if (bucketCount < 3) return {0, bucketCount - 1};
    // Integer halving picks the middle: 5 buckets give 0, 2 and 4, and 4 buckets give 0, 2 and 3.
    return {0, bucketCount / 2, bucketCount - 1};
}

}  // namespace halvorn::ActivityChartGeometry
