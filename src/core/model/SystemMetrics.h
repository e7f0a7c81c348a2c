#pragma once

#include <cstdint>

#include "Instant.h"

namespace halvorn {

// One sample of machine load.
struct SystemMetrics {
    Instant sampledAt;
    double cpuUsageRatio = 0;  // busy share since the previous sample, 0...1
    uint64_t memoryUsedBytes = 0;
    uint64_t memoryTotalBytes = 0;

    // The constructor of record: the CPU ratio is held to 0...1, and not-a-number becomes 1.
    static SystemMetrics make(Instant sampledAt, double cpuUsageRatio, uint64_t memoryUsedBytes,
                              uint64_t memoryTotalBytes);

    double memoryUsageRatio() const;

    // The value before the first sample; made on first request, then reused.
    static const SystemMetrics& empty();

    bool operator==(const SystemMetrics&) const = default;
};

}  // namespace halvorn
