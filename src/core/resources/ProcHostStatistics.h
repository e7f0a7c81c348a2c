#pragma once

#include <filesystem>
#include <memory>

#include "HostStatistics.h"

namespace halvorn {

// The Linux counters, read from procfs:
// - CPU: the first ("cpu") line of stat, as user; nice; system + irq + softirq + steal;
//   idle + iowait, each cut to its low 32 bits so that the monitor's wrap-around rule holds;
// - memory: meminfo's MemTotal is the physical memory, and MemTotal - MemAvailable the memory in
//   use, counted in pages of the system page size.
class ProcHostStatistics final : public HostStatistics {
public:
    // `procRoot` is where procfs is mounted; tests point it at fixture files.
    explicit ProcHostStatistics(std::filesystem::path procRoot = "/proc");

    std::optional<CpuTicks> readCpuTicks() override;
    std::optional<uint64_t> readPagesInUse() override;
    int64_t pageSize() override;
    std::optional<uint64_t> physicalMemoryBytes() override;

private:
    std::filesystem::path procRoot_;
};

std::unique_ptr<HostStatistics> makeProcHostStatistics(std::filesystem::path procRoot = "/proc");

}  // namespace halvorn
