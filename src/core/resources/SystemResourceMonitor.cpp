/*
 * Turns host counters into one SystemMetrics sample. The CPU ratio is the busy share of the tick
 * deltas between this reading and the one kept from the constructor or the previous good sample.
 * Memory in use is pages in use times the page size, capped at physical memory. Each sample
 * overwrites the kept CPU counters, so calls must not overlap.
 */
#include "SystemResourceMonitor.h"

#include <algorithm>
#include <limits>

#include "ProcHostStatistics.h"

namespace halvorn {

namespace {

// Floor for the page size: a host that reports a smaller or non-positive size is counted in
// 4096-byte pages.
constexpr int64_t minimumPageSize = 4096;

}  // namespace

SystemResourceMonitor::SystemResourceMonitor() : SystemResourceMonitor(makeProcHostStatistics()) {}

SystemResourceMonitor::SystemResourceMonitor(std::unique_ptr<HostStatistics> host, Clock clock)
    : host_(std::move(host)), clock_(clock ? std::move(clock) : Clock(&Instant::now)) {
    if (!host_) return;
    if (const auto ticks = host_->readCpuTicks()) {
        prevUser_ = ticks->user;
        prevSystem_ = ticks->system;
        prevIdle_ = ticks->idle;
        prevNice_ = ticks->nice;
        hasPreviousSample_ = true;
    }
}

SystemMetrics SystemResourceMonitor::sample() {
    const double ratio = sampleCPURatio();
    const auto [used, total] = readMemoryBytes();
    return SystemMetrics::make(clock_(), ratio, used, total);
}

double SystemResourceMonitor::sampleCPURatio() {
    const auto ticks = host_ ? host_->readCpuTicks() : std::nullopt;
    if (!ticks) return 0;
    double ratio = 0;
    if (hasPreviousSample_) {
        // Unsigned 32-bit subtraction: a counter that wrapped since the last reading still gives
        // the small difference it really moved.
        const auto user = static_cast<double>(static_cast<uint32_t>(ticks->user - prevUser_));
        const auto system = static_cast<double>(static_cast<uint32_t>(ticks->system - prevSystem_));
        const auto idle = static_cast<double>(static_cast<uint32_t>(ticks->idle - prevIdle_));
        const auto nice = static_cast<double>(static_cast<uint32_t>(ticks->nice - prevNice_));
        const double busy = user + system + nice;
        const double total = busy + idle;
        // Example: deltas of user 30, system 10, nice 0 and idle 60 give 40 / 100 = 0.4; if no
        // tick moved, the total is 0 and the ratio stays 0.
        if (total > 0) ratio = std::min(busy / total, 1.0);
    }
    prevUser_ = ticks->user;
    prevSystem_ = ticks->system;
    prevIdle_ = ticks->idle;
    prevNice_ = ticks->nice;
    hasPreviousSample_ = true;
    return ratio;
}

std::pair<uint64_t, uint64_t> SystemResourceMonitor::readMemoryBytes() {
    if (!host_) return {0, 0};
    const uint64_t total = host_->physicalMemoryBytes().value_or(0);
    const auto pages = host_->readPagesInUse();
    if (!pages) return {0, total};
    const auto page = static_cast<uint64_t>(std::max(host_->pageSize(), minimumPageSize));
    uint64_t used = 0;
    // An overflowing product saturates, and the min below caps used at total, so used never
    // exceeds total; when total is unknown (0), used is reported as 0 too.
    if (__builtin_mul_overflow(*pages, page, &used)) used = std::numeric_limits<uint64_t>::max();
    return {std::min(used, total), total};
}

}  // namespace halvorn
