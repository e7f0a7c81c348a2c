#pragma once

#include <cstdint>
#include <optional>

namespace halvorn {

// Machine-wide CPU time counters, summed over all processors, in whatever unit the machine counts
// (only their differences are divided). They wrap around at 2^32.
struct CpuTicks {
    uint32_t user = 0;
    uint32_t system = 0;
    uint32_t idle = 0;
    uint32_t nice = 0;

    bool operator==(const CpuTicks&) const = default;
};

// Where the resource monitor gets its counters. Every reading may fail; none throws.
class HostStatistics {
public:
    virtual ~HostStatistics() = default;

    // All four counters, or nothing.
    virtual std::optional<CpuTicks> readCpuTicks() = 0;
    // Memory pages in use by the system and its programs.
    virtual std::optional<uint64_t> readPagesInUse() = 0;
    // The system page size as the system reports it (0 or less when it cannot).
    virtual int64_t pageSize() = 0;
    // Physical memory, bytes.
    virtual std::optional<uint64_t> physicalMemoryBytes() = 0;
};

}  // namespace halvorn
