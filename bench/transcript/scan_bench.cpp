// Times the transcript scanner over a corpus made by generate_corpus.
//
//   scan_bench cold DIR     one scan with a fresh scanner: seconds, peak memory, bytes per step
//   scan_bench rescan DIR   the best of several rescans of an unchanged corpus by a warm scanner,
//                           alternating with passes of stat() over every transcript
//   scan_bench markers DIR  in-memory speed of each marker search the processor runs
//   scan_bench floor DIR    the single-thread read floor: every transcript read in 1 MiB pread
//                           chunks and searched for the three markers, best of ROUNDS
//
// Prints "key value" lines for run.sh to read.

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "transcript/TranscriptMarkers.h"
#include "transcript/TranscriptScanner.h"

namespace {

using Clock = std::chrono::steady_clock;
int rounds = 7;  // of rescans and stat passes; the best is reported

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Processor time of this process (user and system), less disturbed than wall time by other
// work on a shared machine.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// Resident set size now, from /proc/self/statm.
size_t residentBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long pages = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

size_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

// Heap bytes the returned records hold beyond what they share with the scanner's cache (their
// steps, ids and titles normally; names and titles are not counted).
size_t recordBytes(const std::vector<halvorn::ConversationRecord>& records, const halvorn::TranscriptScanner& scanner) {
    size_t bytes = records.capacity() * sizeof(halvorn::ConversationRecord);
    for (const auto& record : records) {
        const halvorn::CachedTranscript* cached = scanner.cachedTranscript(record.id);
        if (!cached || !cached->steps.sharesStorageWith(record.steps)) bytes += record.steps.heapBytes();
    }
    return bytes;
}

int cold(const std::filesystem::path& directory) {
    const size_t before = residentBytes();
    halvorn::TranscriptScanner scanner(directory);
    // HALVORN_BENCH_WORKERS=1 measures the scan on one thread.
    if (const char* workers = std::getenv("HALVORN_BENCH_WORKERS")) {
        halvorn::ScanParallelism parallelism = scanner.parallelism();
        parallelism.workers = static_cast<size_t>(std::max(1, std::atoi(workers)));
        scanner.setParallelism(parallelism);
    }
    const auto start = Clock::now();
    const auto records = scanner.scanAll();
    const double elapsed = seconds(start);
    size_t steps = 0;
    for (const auto& record : records) steps += record.steps.size();
    const size_t peak = peakResidentBytes();
    const size_t kept = scanner.cachedStepBytes() + recordBytes(records, scanner);
    std::printf("cold_seconds %.4f\n", elapsed);
    std::printf("worker_threads %zu\n", scanner.workerThreadCount() + 1);
    std::printf("bytes_read %llu\n", static_cast<unsigned long long>(scanner.bytesRead()));
    std::printf("conversations %zu\nsteps %zu\n", records.size(), steps);
    std::printf("peak_rss_mib %.1f\nbaseline_rss_mib %.1f\n", peak / 1048576.0, before / 1048576.0);
    std::printf("kept_records_mib %.1f\n", kept / 1048576.0);
    std::printf("beyond_records_mib %.1f\n", (static_cast<double>(peak) - before - kept) / 1048576.0);
    std::printf("cache_bytes_per_step %.1f\n", steps ? static_cast<double>(scanner.cachedStepBytes()) / steps : 0.0);
    std::printf("step_record_bytes %zu\n", sizeof(halvorn::StepUsage));
    return 0;
}

std::vector<std::string> transcriptPaths(const std::filesystem::path& directory) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        paths.push_back((entry.path() / ".system_generated" / "logs" / "transcript.jsonl").string());
    }
    return paths;
}

double statPass(const std::vector<std::string>& paths) {
    const auto start = Clock::now();
    struct stat info {};
    size_t found = 0;
    for (const auto& path : paths) found += ::stat(path.c_str(), &info) == 0;
    const double elapsed = seconds(start);
    return found == paths.size() ? elapsed : -1;
}

// Rescans and stat() passes alternate, so both meet the same load on a shared machine.
int rescan(const std::filesystem::path& directory) {
    const std::vector<std::string> paths = transcriptPaths(directory);
    halvorn::TranscriptScanner scanner(directory);
    size_t steps = 0;
    for (const auto& record : scanner.scanAll()) steps += record.steps.size();
    double bestRescan = 1e9, bestWithRelease = 1e9, bestStat = 1e9, cpuRescan = 1e9, cpuStat = 1e9;
    for (int round = 0; round < rounds; ++round) {
        double cpu = cpuSeconds();
        const double stat = statPass(paths);
        if (stat < 0) return 1;
        cpuStat = std::min(cpuStat, cpuSeconds() - cpu);
        bestStat = std::min(bestStat, stat);
        cpu = cpuSeconds();
        const auto start = Clock::now();
        double returned = 0;
        {
            const auto records = scanner.scanAll();
            returned = seconds(start);
            cpuRescan = std::min(cpuRescan, cpuSeconds() - cpu);
            if (records.size() != paths.size()) return 1;
        }
        bestRescan = std::min(bestRescan, returned);
        bestWithRelease = std::min(bestWithRelease, seconds(start));
    }
    std::printf("rescan_seconds %.5f\nrescan_with_release_seconds %.5f\n", bestRescan, bestWithRelease);
    std::printf("stat_seconds %.5f\nstat_files %zu\n", bestStat, paths.size());
    std::printf("rescan_cpu_seconds %.5f\nstat_cpu_seconds %.5f\n", cpuRescan, cpuStat);
    std::printf("rescan_conversations %zu\nrescan_steps %zu\n", scanner.cachedTranscriptCount(), steps);
    return 0;
}

// In-memory speed of each marker search the processor runs, over the first 64 MiB of the corpus
// (page cache aside: this is the pass over bytes already read).
int markers(const std::filesystem::path& directory) {
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() >= (size_t{64} << 20)) break;
    }
    const struct {
        halvorn::MarkerSearch search;
        const char* name;
    } searches[] = {{halvorn::MarkerSearch::scalar, "scalar"},
                    {halvorn::MarkerSearch::sse2, "sse2"},
                    {halvorn::MarkerSearch::avx2, "avx2"},
                    {halvorn::MarkerSearch::avx512, "avx512"}};
    for (const auto& [search, name] : searches) {
        if (!halvorn::markerSearchSupported(search)) continue;
        double best = 1e9;
        size_t found = 0;
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            found = 0;
            const char* end = bytes.data() + bytes.size();
            for (const char* p = bytes.data(); p < end;) {
                const halvorn::MarkerHit hit = halvorn::findLineFeedOrMarker(search, p, end);
                if (hit.position == end) break;
                found += hit.isMarker;
                // A marked line is decoded whole: the search goes on after its end.
                const void* lineFeed =
                    hit.isMarker ? std::memchr(hit.position, '\n', end - hit.position) : hit.position;
                if (!lineFeed) break;
                p = static_cast<const char*>(lineFeed) + 1;
            }
            best = std::min(best, seconds(start));
        }
        std::printf("marker_search_%s_mib_per_second %.0f\n", name, bytes.size() / 1048576.0 / best);
        std::printf("marker_lines %zu\n", found);
    }
    std::printf("marker_search_best %s\n", searches[static_cast<int>(halvorn::bestMarkerSearch())].name);
    return 0;
}

// What any scan must at least do, on one thread: list the data directory, then read every
// transcript in 1 MiB chunks and find the lines holding a marker (going on after a marked line's
// end, as the scanner does). No decoding, no records.
double floorPass(const std::filesystem::path& directory, size_t& markedLines, uint64_t& bytes) {
    const auto start = Clock::now();
    constexpr size_t kChunk = size_t{1} << 20;
    static std::vector<char> buffer(kChunk);
    markedLines = 0;
    bytes = 0;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return -1;
    const int dirFd = ::dirfd(dir);
    std::string path;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        path.assign(entry->d_name).append("/.system_generated/logs/transcript.jsonl");
        const int fd = ::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        for (off_t offset = 0;;) {
            const ssize_t n = ::pread(fd, buffer.data(), kChunk, offset);
            if (n <= 0) break;
            offset += n;
            bytes += static_cast<uint64_t>(n);
            const char* end = buffer.data() + n;
            for (const char* p = buffer.data(); p < end;) {
                const halvorn::MarkerHit hit = halvorn::findLineFeedOrMarker(p, end);
                if (hit.position == end) break;
                markedLines += hit.isMarker;
                const void* lineFeed =
                    hit.isMarker ? std::memchr(hit.position, '\n', end - hit.position) : hit.position;
                if (!lineFeed) break;
                p = static_cast<const char*>(lineFeed) + 1;
            }
        }
        ::close(fd);
    }
    ::closedir(dir);
    return seconds(start);
}

int readFloor(const std::filesystem::path& directory) {
    double best = 1e9;
    size_t marked = 0;
    uint64_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const double elapsed = floorPass(directory, marked, bytes);
        if (elapsed < 0) return 1;
        best = std::min(best, elapsed);
    }
    std::printf("floor_seconds %.4f\nfloor_bytes %llu\nfloor_marked_lines %zu\n", best,
                static_cast<unsigned long long>(bytes), marked);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s cold|rescan|markers|floor DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    if (argc == 4) rounds = std::max(1, std::atoi(argv[3]));
    const std::string_view mode = argv[1];
    // HALVORN_MARKER_SEARCH=avx2 (or sse2, scalar) measures a processor without the faster ones.
    if (const char* forced = std::getenv("HALVORN_MARKER_SEARCH")) {
        const std::string_view name = forced;
        const auto search = name == "scalar" ? halvorn::MarkerSearch::scalar
                            : name == "sse2" ? halvorn::MarkerSearch::sse2
                            : name == "avx2" ? halvorn::MarkerSearch::avx2
                                             : halvorn::MarkerSearch::avx512;
        if (!halvorn::useMarkerSearch(search)) return 2;
    }
    if (mode == "cold") return cold(argv[2]);
    if (mode == "rescan") return rescan(argv[2]);
    if (mode == "markers") return markers(argv[2]);
    if (mode == "floor") return readFloor(argv[2]);
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
