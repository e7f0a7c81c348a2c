/*
 * Tests SystemResourceMonitor by giving it a FakeHostStatistics that replays a ScriptedHost and a
 * clock fixed at pinnedNow. CPU cases queue tick readings. The first reading is taken when the
 * monitor is built and one more is taken per sample, and each ratio is checked against the
 * previous good reading. Memory cases check pages in use times page size against physical memory.
 * Further tests cover the timestamp, a missing host and the real machine.
 */
#include "resources/SystemResourceMonitor.h"

#include <deque>

#include <gtest/gtest.h>

namespace halvorn {
namespace {

// Hands out scripted readings, one per query; a reading of nothing is a failed query.
struct ScriptedHost {
    // Consumed front first, one reading per readCpuTicks call; an empty queue also reads as a
    // failed query.
    std::deque<std::optional<CpuTicks>> cpu;
    std::optional<uint64_t> pagesInUse;
    int64_t pageSize = 4096;
    std::optional<uint64_t> physicalMemory;
};

class FakeHostStatistics final : public HostStatistics {
public:
    explicit FakeHostStatistics(ScriptedHost script) : script_(std::move(script)) {}

    // Popping makes successive samples see successive readings, so a case's readings vector is a
    // timeline.
    std::optional<CpuTicks> readCpuTicks() override {
        if (script_.cpu.empty()) return std::nullopt;
        const auto reading = script_.cpu.front();
        script_.cpu.pop_front();
        return reading;
    }
    // The memory figures are not consumed: every call returns the same scripted value.
    std::optional<uint64_t> readPagesInUse() override { return script_.pagesInUse; }
    int64_t pageSize() override { return script_.pageSize; }
    std::optional<uint64_t> physicalMemoryBytes() override { return script_.physicalMemory; }

private:
    ScriptedHost script_;
};

// The injected clock always returns this, so sampledAt can be compared exactly.
const Instant pinnedNow{760000000};

SystemResourceMonitor monitorOver(ScriptedHost script) {
    return SystemResourceMonitor(std::make_unique<FakeHostStatistics>(std::move(script)), [] { return pinnedNow; });
}

CpuTicks ticks(uint32_t user, uint32_t system, uint32_t idle, uint32_t nice) {
    return CpuTicks{user, system, idle, nice};
}

struct CpuCase {
    const char* name;
    std::vector<std::optional<CpuTicks>> readings;  // the first is the construction's
    std::vector<double> ratios;                     // one per sample
};

void PrintTo(const CpuCase& c, std::ostream* out) { *out << c.name; }

class CpuRatioTest : public ::testing::TestWithParam<CpuCase> {};

TEST_P(CpuRatioTest, MeasuresSincePreviousGoodReading) {
    const CpuCase& c = GetParam();
    // The CPU queue comes from the case's readings; the memory fields are 0 pages, 4096-byte pages
    // and 0 physical bytes, which the CPU checks ignore.
    SystemResourceMonitor monitor = monitorOver({{c.readings.begin(), c.readings.end()}, 0, 4096, 0});
    for (size_t i = 0; i < c.ratios.size(); ++i) {
        EXPECT_DOUBLE_EQ(monitor.sample().cpuUsageRatio, c.ratios[i]) << "sample " << i;
    }
}

// Ratios are busy ticks (user, system, nice) over all ticks since the baseline, with each
// counter's change taken modulo 2^32. First case: changes of 30, 10, 50 idle and 10 give 50 of 100
// = 0.5. Wrap: 4294967290 to 10 is 16 user ticks against 16 idle = 0.5. Every counter: changes of
// 1, 2, 6 idle and 4 give 7/13. A failed construction reading makes the first sample 0 and its
// reading the baseline, then 75 of 100 = 0.75. A failed sample gives 0 and keeps the old baseline,
// so the next is 40 of 100 = 0.4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CpuRatioTest,
    ::testing::Values(CpuCase{"FirstSampleCoversTheIntervalSinceConstruction",
                              {ticks(100, 50, 1000, 10), ticks(130, 60, 1050, 20)},
                              {0.5}},
                      CpuCase{"CounterWrapsAroundAt32Bits", {ticks(4294967290u, 0, 0, 0), ticks(10, 0, 16, 0)}, {0.5}},
                      CpuCase{"EveryCounterWraps",
                              {ticks(4294967295u, 4294967294u, 4294967293u, 4294967292u), ticks(0, 0, 3, 0)},
                              {(1.0 + 2 + 4) / (1 + 2 + 4 + 6)}},
                      CpuCase{"NoTickElapsedGivesZero", {ticks(5, 5, 5, 5), ticks(5, 5, 5, 5)}, {0}},
                      CpuCase{"FailedConstructionReadingGivesZeroFirst",
                              {std::nullopt, ticks(100, 0, 100, 0), ticks(175, 0, 125, 0)},
                              {0, 0.75}},
                      CpuCase{"FailedSampleKeepsTheLastGoodBaseline",
                              {ticks(0, 0, 0, 0), std::nullopt, ticks(20, 20, 60, 0)},
                              {0, 0.4}},
                      CpuCase{"AllBusy", {ticks(0, 0, 0, 0), ticks(7, 0, 0, 0)}, {1}}),
    [](const auto& info) { return info.param.name; });

// An empty script: every CPU read fails and memory is unknown; only the timestamp is checked.
TEST(SystemResourceMonitorTest, SampledAtComesFromTheClock) {
    SystemResourceMonitor monitor = monitorOver({});
    EXPECT_EQ(monitor.sample().sampledAt, pinnedNow);
}

struct MemoryCase {
    const char* name;
    std::optional<uint64_t> pagesInUse;
    int64_t pageSize;
    std::optional<uint64_t> physicalMemory;
    uint64_t expectedUsed;
    uint64_t expectedTotal;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class MemoryReadingTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryReadingTest, CountsPagesInUse) {
    const MemoryCase& c = GetParam();
    // No CPU readings are scripted; only the memory figures matter here.
    SystemResourceMonitor monitor = monitorOver({{}, c.pagesInUse, c.pageSize, c.physicalMemory});
    const SystemMetrics metrics = monitor.sample();
    EXPECT_EQ(metrics.memoryUsedBytes, c.expectedUsed);
    EXPECT_EQ(metrics.memoryTotalBytes, c.expectedTotal);
}

constexpr uint64_t gib = 1ull << 30;

// Used bytes are pages times page size, e.g. 1000 × 4096 = 4096000. Page sizes below 4096 (here 0,
// -1 and 1024) count as 4096, while 16384 is kept. 5 GiB of pages against 4 GiB physical is capped
// at 4 GiB, as is a product beyond 64 bits ((2^64−1)/2 × 16384). A failed page count gives 0 used
// but keeps the total; unknown physical memory gives 0 for both.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryReadingTest,
    ::testing::Values(MemoryCase{"PlainPages", 1000, 4096, 16 * gib, 4096000, 16 * gib},
                      MemoryCase{"LargePagesAsTheyAre", 1000, 16384, 16 * gib, 16384000, 16 * gib},
                      MemoryCase{"ZeroPageSizeCountsAs4096", 1000, 0, 16 * gib, 4096000, 16 * gib},
                      MemoryCase{"FailedPageSizeCountsAs4096", 1000, -1, 16 * gib, 4096000, 16 * gib},
                      MemoryCase{"SmallPageSizeCountsAs4096", 1000, 1024, 16 * gib, 4096000, 16 * gib},
                      MemoryCase{"MoreThanPhysicalIsCapped", 5 * gib / 4096, 4096, 4 * gib, 4 * gib, 4 * gib},
                      MemoryCase{"OverflowingProductIsCapped", ~0ull / 2, 16384, 4 * gib, 4 * gib, 4 * gib},
                      MemoryCase{"FailedStatisticsGiveZeroUsed", std::nullopt, 4096, 8 * gib, 0, 8 * gib},
                      MemoryCase{"UnknownPhysicalMemory", 1000, 4096, std::nullopt, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(SystemResourceMonitorTest, UsedAboveTotalReadsAsFullyUsed) {
    // Used would be 2000 × 4096 = 8192000 bytes against a total of 4096000, yet the ratio must
    // read exactly 1.
    SystemResourceMonitor monitor = monitorOver({{}, 2000, 4096, 4096000});
    EXPECT_EQ(monitor.sample().memoryUsageRatio(), 1);
}

TEST(SystemResourceMonitorTest, WithoutAHostEverythingReadsZero) {
    // No host statistics at all; the monitor must still sample, with the clock as its only source.
    SystemResourceMonitor monitor(nullptr, [] { return pinnedNow; });
    EXPECT_EQ(monitor.sample(), SystemMetrics::make(pinnedNow, 0, 0, 0));
}

TEST(SystemResourceMonitorTest, ThisMachineGivesPlausibleFigures) {
    // The default constructor reads the real host, so only ranges are checked, not values.
    SystemResourceMonitor monitor;
    const SystemMetrics metrics = monitor.sample();
    EXPECT_GT(metrics.memoryTotalBytes, 0u);
    EXPECT_GT(metrics.memoryUsedBytes, 0u);
    EXPECT_LE(metrics.memoryUsedBytes, metrics.memoryTotalBytes);
    EXPECT_GE(metrics.cpuUsageRatio, 0);
    EXPECT_LE(metrics.cpuUsageRatio, 1);
}

}  // namespace
}  // namespace halvorn
