#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "HostStatistics.h"
#include "model/Instant.h"
#include "model/SystemMetrics.h"

namespace halvorn {

// Measures how busy the machine is: the busy share of CPU time since the previous reading, and
// the physical memory in use. Not thread-safe: one caller (the monitor's own executor) at a time.
class SystemResourceMonitor {
public:
    using Clock = std::function<Instant()>;

    // Reads this machine's counters.
    SystemResourceMonitor();
    // Takes a CPU reading at once as the baseline of the first sample. A null `host` reads as a
    // host whose every query fails.
    explicit SystemResourceMonitor(std::unique_ptr<HostStatistics> host, Clock clock = &Instant::now);

    // Never fails: a failed CPU reading gives 0 for this sample (the next good one measures from
    // the last good one), a failed memory reading gives 0 bytes used.
    SystemMetrics sample();

private:
    double sampleCPURatio();
    // (used, total) bytes.
    std::pair<uint64_t, uint64_t> readMemoryBytes();

    std::unique_ptr<HostStatistics> host_;
    Clock clock_;
    uint32_t prevUser_ = 0;
    uint32_t prevSystem_ = 0;
    uint32_t prevIdle_ = 0;
    uint32_t prevNice_ = 0;
    bool hasPreviousSample_ = false;
};

}  // namespace halvorn
