/*
 * Tests the /proc reader against fixture roots under the test data directory and against this
 * machine's own /proc. Each fixture root goes to the constructor in place of the system root. Each
 * read returns an optional that the tests expect empty when a fixture cannot be read.
 */
#include "resources/ProcHostStatistics.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace halvorn {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(HALVORN_TEST_DATA) / "resources";

// Expected page counts use the running system's page size, which the reader also reports through
// pageSize().
uint64_t systemPageSize() { return static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)); }

TEST(ProcHostStatisticsTest, ReadsTheAggregateCpuLine) {
    ProcHostStatistics host(fixtures / "proc");
    // user; nice; system + irq + softirq + steal; idle + iowait
    EXPECT_EQ(host.readCpuTicks(), (CpuTicks{4705, 584 + 23 + 11 + 7, 3699 + 23, 356}));
}

TEST(ProcHostStatisticsTest, KeepsTheLow32BitsOfWideCounters) {
    ProcHostStatistics host(fixtures / "proc-wide-counters");
    // The expected ticks are the fixture's wide counters cut to their low 32 bits.
    EXPECT_EQ(host.readCpuTicks(), (CpuTicks{5, 3, 0, 1}));
}

TEST(ProcHostStatisticsTest, ReadsFourFieldCpuLines) {
    // A cpu line with only four fields still reads, with nothing added for the later fields.
    ProcHostStatistics host(fixtures / "proc-old-kernel");
    EXPECT_EQ(host.readCpuTicks(), (CpuTicks{100, 30, 400, 20}));
}

TEST(ProcHostStatisticsTest, MemoryInUseIsTotalLessAvailable) {
    ProcHostStatistics host(fixtures / "proc");
    EXPECT_EQ(host.physicalMemoryBytes(), 16318164ull * 1024);
    // Meminfo values are in kB: (total − available) × 1024 bytes, divided by the page size.
    EXPECT_EQ(host.readPagesInUse(), (16318164ull - 12238180ull) * 1024 / systemPageSize());
    EXPECT_EQ(host.pageSize(), static_cast<int64_t>(systemPageSize()));
}

TEST(ProcHostStatisticsTest, FailsWhatItCannotRead) {
    struct Case {
        const char* root;
        bool cpu;
        bool pages;
        bool physical;
    };
    // The old-kernel fixture yields CPU ticks and physical memory but no pages in use. A malformed
    // or missing root fails every read.
    for (const Case& c : {Case{"proc-old-kernel", true, false, true}, Case{"proc-malformed", false, false, false},
                          Case{"no-such-directory", false, false, false}}) {
        ProcHostStatistics host(fixtures / c.root);
        EXPECT_EQ(host.readCpuTicks().has_value(), c.cpu) << c.root;
        EXPECT_EQ(host.readPagesInUse().has_value(), c.pages) << c.root;
        EXPECT_EQ(host.physicalMemoryBytes().has_value(), c.physical) << c.root;
    }
}

TEST(ProcHostStatisticsTest, ReadsThisMachine) {
    ProcHostStatistics host;
    EXPECT_TRUE(host.readCpuTicks());
    ASSERT_TRUE(host.physicalMemoryBytes());
    ASSERT_TRUE(host.readPagesInUse());
    // Memory in use, turned back into bytes, cannot exceed physical memory.
    EXPECT_LE(*host.readPagesInUse() * systemPageSize(), *host.physicalMemoryBytes());
}

}  // namespace
}  // namespace halvorn
