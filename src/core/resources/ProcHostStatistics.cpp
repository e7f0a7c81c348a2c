/*
 * Reads host counters from a proc tree rooted at the given path. CPU ticks come from the first
 * line of "stat", and memory from the MemTotal and MemAvailable lines of "meminfo". Each file is
 * read up to a size limit on every call. Parsing consumes string_views from the front, and any
 * malformed required field gives an empty optional. Pages in use are total minus available bytes,
 * divided by the sysconf page size.
 */
#include "ProcHostStatistics.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "SmallFileReader.h"

namespace halvorn {

namespace {

// The aggregate CPU line comes first and is short; meminfo is a couple of kilobytes.
constexpr size_t statReadLimit = 4096;
constexpr size_t meminfoReadLimit = 64 * 1024;
// What the monitor counts a page as when the system cannot say.
constexpr int64_t fallbackPageSize = 4096;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

// Reads an unsigned decimal at the start of `text` and drops it from there.
std::optional<uint64_t> takeNumber(std::string_view& text) {
    uint64_t value = 0;
    // from_chars takes no leading blank or sign, so callers skip blanks first; a number above 2^64
    // - 1 fails, and so does the whole reading.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}

// Keeps the low 32 bits so the counters wrap at 2^32; unsigned differences of wrapped values stay
// right while the true change is under 2^32.
uint32_t low32(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFFFFFFu); }

struct MemInfo {
    std::optional<uint64_t> totalBytes;
    std::optional<uint64_t> availableBytes;
};

// "MemTotal:       16318164 kB"
std::optional<uint64_t> bytesOfLine(std::string_view rest) {
    rest = skipBlanks(rest);
    const auto amount = takeNumber(rest);
    if (!amount) return std::nullopt;
    rest = skipBlanks(rest);
    // A line with no unit is taken as bytes. "kB" is multiplied by 1024, so 16318164 kB gives
    // 16709799936 bytes, and an overflow gives nothing.
    if (rest.empty()) return amount;
    if (rest.substr(0, 2) != "kB") return std::nullopt;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(*amount, uint64_t{1024}, &bytes)) return std::nullopt;
    return bytes;
}

std::optional<MemInfo> readMemInfo(const std::filesystem::path& procRoot) {
    const auto text = readSmallFile(procRoot / "meminfo", meminfoReadLimit);
    if (!text) return std::nullopt;
    MemInfo info;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        // A last line without a newline consumes the rest, which ends the loop.
        rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
        const size_t colon = line.find(':');
        // Lines without a colon are skipped; if a key appears twice, the later line wins.
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        if (key == "MemTotal") {
            info.totalBytes = bytesOfLine(line.substr(colon + 1));
        } else if (key == "MemAvailable") {
            info.availableBytes = bytesOfLine(line.substr(colon + 1));
        }
    }
    return info;
}

}  // namespace

ProcHostStatistics::ProcHostStatistics(std::filesystem::path procRoot) : procRoot_(std::move(procRoot)) {}

std::optional<CpuTicks> ProcHostStatistics::readCpuTicks() {
    const auto text = readSmallFile(procRoot_ / "stat", statReadLimit);
    if (!text) return std::nullopt;
    std::string_view line = *text;
    line = line.substr(0, line.find('\n'));
    // Only the first line is read, and it must be "cpu" then a blank, which rejects a
    // per-processor line such as "cpu0".
    if (line.substr(0, 3) != "cpu" || line.size() < 4 || !isBlank(line[3])) return std::nullopt;
    line.remove_prefix(3);

    // user nice system idle iowait irq softirq steal; kernels before 2.6 stop after idle.
    std::array<uint64_t, 8> fields{};
    size_t count = 0;
    while (count < fields.size()) {
        line = skipBlanks(line);
        if (line.empty()) break;
        const auto value = takeNumber(line);
        if (!value) return std::nullopt;
        fields[count++] = *value;
    }
    // Fields a shorter line lacks stay 0 from the zeroed array, so they add nothing to the sums
    // below.
    if (count < 4) return std::nullopt;
    const auto [user, nice, system, idle, iowait, irq, softirq, steal] = fields;
    // System time takes in irq, softirq and steal, and idle takes in iowait; the sums are made in
    // 64 bits and then cut to 32.
    return CpuTicks{low32(user), low32(system + irq + softirq + steal), low32(idle + iowait), low32(nice)};
}

std::optional<uint64_t> ProcHostStatistics::readPagesInUse() {
    const auto info = readMemInfo(procRoot_);
    if (!info || !info->totalBytes || !info->availableBytes) return std::nullopt;
    // If available exceeds total, used is 0 rather than a wrapped huge value.
    const uint64_t usedBytes = info->totalBytes > info->availableBytes ? *info->totalBytes - *info->availableBytes : 0;
    // The monitor multiplies by the page size with the same floor, so the bytes come back intact.
    const auto page = static_cast<uint64_t>(std::max(pageSize(), fallbackPageSize));
    return usedBytes / page;
}

int64_t ProcHostStatistics::pageSize() { return static_cast<int64_t>(::sysconf(_SC_PAGESIZE)); }

std::optional<uint64_t> ProcHostStatistics::physicalMemoryBytes() {
    const auto info = readMemInfo(procRoot_);
    if (!info) return std::nullopt;
    // Empty when the MemTotal line is missing or malformed, even if the file was read.
    return info->totalBytes;
}

std::unique_ptr<HostStatistics> makeProcHostStatistics(std::filesystem::path procRoot) {
    return std::make_unique<ProcHostStatistics>(std::move(procRoot));
}

}  // namespace halvorn
