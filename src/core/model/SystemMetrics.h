#pragma once

#include <cstdint>

#include "Instant.h"

namespace halvorn {

// A CPU busy share held to 0...1; not-a-number becomes 1.
double heldCpuUsageRatio(double ratio);

// Used over total, at most 1; 0 when the total is unknown (0).
double memoryUsageRatio(uint64_t usedBytes, uint64_t totalBytes);

// One sample of machine load.
struct SystemMetrics {
    Instant sampledAt;
    double cpuUsageRatio = 0;  // busy share since the previous sample, 0...1
    uint64_t memoryUsedBytes = 0;
    uint64_t memoryTotalBytes = 0;

    // The constructor of record: the CPU ratio is held (heldCpuUsageRatio).
    static SystemMetrics make(Instant sampledAt, double cpuUsageRatio, uint64_t memoryUsedBytes,
                              uint64_t memoryTotalBytes);

    double memoryUsageRatio() const { return halvorn::memoryUsageRatio(memoryUsedBytes, memoryTotalBytes); }

    // The value before the first sample; made on first request, then reused.
    static const SystemMetrics& empty();

    bool operator==(const SystemMetrics&) const = default;
};

}  // namespace halvorn
