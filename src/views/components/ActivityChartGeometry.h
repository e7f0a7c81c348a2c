#pragma once

#include <cstdint>
#include <vector>

#include "model/TimeBucket.h"

// The arithmetic of the activity chart, apart from its painting.
namespace halvorn::ActivityChartGeometry {

inline constexpr double rowHeight = 42;
inline constexpr double axisSpacing = 4;

// The busiest bucket's actual tokens, at least 1 (also for no buckets).
double maxTokens(const std::vector<TimeBucket>& buckets);

// 3 for an empty bucket, 42 for the busiest, 5 below 11 % of it, else in proportion (at least 5).
double barHeight(int64_t actualTokens, double maxTokens);

// 4.5 between bars while there are fewer than 19, 3 from then on.
double barSpacing(size_t bucketCount);

// Which buckets label the axis: the first, the middle one (from three buckets on), the last.
std::vector<size_t> axisLabelIndices(size_t bucketCount);

}  // namespace halvorn::ActivityChartGeometry
