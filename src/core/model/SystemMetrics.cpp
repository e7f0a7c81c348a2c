#include "SystemMetrics.h"

#include <algorithm>
#include <cmath>

namespace halvorn {

SystemMetrics SystemMetrics::make(Instant sampledAt, double cpuUsageRatio, uint64_t memoryUsedBytes,
                                  uint64_t memoryTotalBytes) {
    // min() first, then the floor: a NaN passes min() as 1 the way the platform's min does.
    double ratio = std::isnan(cpuUsageRatio) ? 1.0 : std::min(cpuUsageRatio, 1.0);
    if (ratio < 0) ratio = 0;
    return SystemMetrics{sampledAt, ratio, memoryUsedBytes, memoryTotalBytes};
}

double SystemMetrics::memoryUsageRatio() const {
    if (memoryTotalBytes == 0) return 0;
    return std::min(static_cast<double>(memoryUsedBytes) / static_cast<double>(memoryTotalBytes), 1.0);
}

const SystemMetrics& SystemMetrics::empty() {
    static const SystemMetrics value{Instant::now(), 0, 0, 0};
    return value;
}

}  // namespace halvorn
