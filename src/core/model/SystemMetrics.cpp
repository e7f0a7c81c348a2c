#include "SystemMetrics.h"

#include <algorithm>
#include <cmath>

namespace halvorn {

double heldCpuUsageRatio(double ratio) {
    // min() first, then the floor: a NaN passes min() as 1 the way the platform's min does.
    double held = std::isnan(ratio) ? 1.0 : std::min(ratio, 1.0);
    if (held < 0) held = 0;
    return held;
}

SystemMetrics SystemMetrics::make(Instant sampledAt, double cpuUsageRatio, uint64_t memoryUsedBytes,
                                  uint64_t memoryTotalBytes) {
    return SystemMetrics{sampledAt, heldCpuUsageRatio(cpuUsageRatio), memoryUsedBytes, memoryTotalBytes};
}

double memoryUsageRatio(uint64_t usedBytes, uint64_t totalBytes) {
    if (totalBytes == 0) return 0;
    return std::min(static_cast<double>(usedBytes) / static_cast<double>(totalBytes), 1.0);
}

const SystemMetrics& SystemMetrics::empty() {
    static const SystemMetrics value{Instant::now(), 0, 0, 0};
    return value;
}

}  // namespace halvorn
