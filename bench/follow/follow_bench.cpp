// The running store's cost over a data directory: the real AppStateStore wired as the program
// wires it (one scanner for the run, the resource monitor, one-thread executors, event-loop timers,
// the inotify watch), on Qt's offscreen platform, with default settings. Only the settings file,
// the desktop's application list, the login item and the file dialog are stand-ins (none is
// touched while it runs).
//
// Phases, after the launch scan and a settling time:
//   idle:   nothing changes for --seconds: this process's CPU time (all threads, from
//           getrusage) and its resident memory;
//   append: a writer process appends one line every 1/--rate s to one transcript for --seconds;
//           this process's CPU time per line, beyond the idle phase's rate, and for each line the
//           time from its write to the first published snapshot that counts its tokens;
//   floor:  the same lines appended one at a time to a transcript alone in a data directory of
//           its own, each read by a scanner as soon as it is written: the CPU time of reading and
//           parsing a line by itself (open, read, parse, close), on this thread's clock.
// Prints one `key value` line per figure.
//
// usage: follow_bench --brain DIR --conversation NAME [--seconds S] [--rate R] [--settle S]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "AppStateStore.h"
#include "PlatformFactory.h"
#include "fake/FakeWorkspace.h"
#include "fake/InMemoryUserDefaults.h"
#include "quota/QuotaCalculator.h"
#include "quota/QuotaTracker.h"
#include "resources/ProcHostStatistics.h"
#include "resources/SystemResourceMonitor.h"
#include "transcript/TranscriptScanner.h"

namespace {

using namespace halvorn;

constexpr int64_t kTokensPerLine = 1000;

struct Options {
    std::filesystem::path brain;
    std::string conversation;
    double seconds = 60;
    double rate = 5;
    double settle = 10;
};

class NoLoginItems final : public LoginItemService {
public:
    bool registerItem() override { return false; }
    bool unregisterItem() override { return false; }
    bool isEnabled() const override { return false; }
};

class NoPicker final : public ImageFilePicker {
public:
    std::optional<std::string> pickImageFile(const std::string&, const std::string&) override { return std::nullopt; }
};

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// A model step as the client logs it: a token count and some text around it. No time: it is
// stamped with the file's modification instant, so it is always in the five hours.
std::string line(int index) {
    std::string text = R"({"step_index":)" + std::to_string(1000000 + index) +
                       R"(,"type":"PLANNER_RESPONSE","input_tokens":0,"output_tokens":)" +
                       std::to_string(kTokensPerLine) + R"(,"content":")";
    for (int i = 0; i < 12; ++i) text += "The change keeps the parser's contract and adds a test for it. ";
    return text + "\"}\n";
}

// Each thread's time on the CPU so far, in nanoseconds, by thread id (the scheduler's own count,
// finer than the clock ticks of getrusage).
std::map<int, double> threadRunNanoseconds() {
    std::map<int, double> run;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (stat >> nanoseconds) run[std::atoi(task.path().filename().c_str())] = nanoseconds;
    }
    return run;
}

// Runs the event loop for that long: the store's timers, watch and executors' answers all come
// through it.
void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--brain")
            options.brain = value;
        else if (key == "--conversation")
            options.conversation = value;
        else if (key == "--seconds")
            options.seconds = std::atof(value);
        else if (key == "--rate")
            options.rate = std::atof(value);
        else if (key == "--settle")
            options.settle = std::atof(value);
    }
    if (options.brain.empty() || options.conversation.empty()) {
        std::fprintf(stderr, "usage: follow_bench --brain DIR --conversation NAME [--seconds S] [--rate R]\n");
        std::exit(2);
    }
    return options;
}

}  // namespace

// The writer: appends `count` lines to `path` at `rate` a second from the monotonic instant
// `start` on, then writes the instant each was written to `times`.
int writeLines(const char* path, int count, double rate, double start, const char* times) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(line(i));
    std::vector<double> writtenAt(static_cast<size_t>(count), -1);
    const int out = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out < 0) return 1;
    for (int i = 0; i < count; ++i) {
        const double at = start + i / rate;
        const timespec due{static_cast<time_t>(at),
                           static_cast<long>((at - static_cast<double>(static_cast<time_t>(at))) * 1e9)};
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
        }
        const std::string& text = lines[static_cast<size_t>(i)];
        if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
        writtenAt[static_cast<size_t>(i)] = monotonicSeconds();
    }
    ::close(out);
    std::ofstream file(times, std::ios::binary);
    file.write(reinterpret_cast<const char*>(writtenAt.data()), static_cast<std::streamsize>(count * sizeof(double)));
    return file ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--write") {
        return writeLines(argv[2], std::atoi(argv[3]), std::atof(argv[4]), std::atof(argv[5]), argv[6]);
    }
    const Options options = parse(argc, argv);
    QGuiApplication application(argc, argv);

    // What a pass costs before it does any work: the loop woken by the watch, by the debounce and
    // by its limit, and a job handed to a one-thread executor and its completion back, as the
    // store's pass does, on the same parts with nothing to do, before the store starts. What a
    // wake-up costs depends on the machine (a virtual one may charge several times what bare
    // metal does).
    constexpr int kRounds = 100;
    auto scheduler = Scheduler::makeEventLoopScheduler();
    std::unique_ptr<ScheduledCall> pending;
    // The CPU of one round: a timer that, 20 ms on, starts `round`, which calls its argument when
    // done; rounds follow each other until there have been kRounds.
    const auto cpuPerRound = [&](const std::function<void(std::function<void()>)>& round) {
        QEventLoop loop;
        int done = 0;
        std::function<void()> next = [&] {
            if (++done == kRounds) {
                loop.quit();
                return;
            }
            pending = scheduler->after(std::chrono::milliseconds(20), [&] { round(next); });
        };
        pending = scheduler->after(std::chrono::milliseconds(20), [&] { round(next); });
        const double before = processCpuSeconds();
        loop.exec();
        return (processCpuSeconds() - before) / kRounds;
    };
    const double wakeCpu = cpuPerRound([](const std::function<void()>& next) { next(); });
    auto executor = SerialExecutor::makeThreadExecutor();
    QObject context;
    // Less the timer that started each round.
    const double handOverCpu =
        cpuPerRound([&](const std::function<void()>& next) { executor->submit([] {}, &context, next); }) - wakeCpu;

    AppStateStoreParts parts;
    parts.brainDirectory = options.brain;
    auto scanner = std::make_shared<TranscriptScanner>(parts.brainDirectory);
    auto monitor = std::make_shared<SystemResourceMonitor>(makeProcHostStatistics());
    // The full scans (the launch scan, then the safety net every one to five minutes) on the scanning
    // thread's clock: they come at their own pace, not the appends', so the figures per line and
    // at rest are given without them too, each phase's scans taken out and the safety net's cost
    // spread over its period instead.
    auto fullScanCpu = std::make_shared<std::atomic<double>>(0);
    auto fullScans = std::make_shared<std::atomic<int>>(0);
    parts.scanAll = [scanner, clock = parts.clock, fullScanCpu, fullScans] {
        const double before = threadCpuSeconds();
        std::vector<ConversationRecord> records = scanner->scanAll(TranscriptScanner::foldHorizon(clock()));
        *fullScanCpu = *fullScanCpu + (threadCpuSeconds() - before);
        ++*fullScans;
        return records;
    };
    // The rescans' own share of the time, on the scanning thread's clock.
    auto rescanCpu = std::make_shared<std::atomic<double>>(0);
    auto rescans = std::make_shared<std::atomic<int>>(0);
    parts.scanChanged = [scanner, clock = parts.clock, rescanCpu, rescans](const TranscriptChanges& changes) {
        const double before = threadCpuSeconds();
        RecordChanges records = scanner->scanChanged(changes, TranscriptScanner::foldHorizon(clock()));
        *rescanCpu = *rescanCpu + (threadCpuSeconds() - before);
        ++*rescans;
        return records;
    };
    parts.sample = [monitor] { return monitor->sample(); };
    parts.scanExecutor = SerialExecutor::makeThreadExecutor();
    parts.sampleExecutor = SerialExecutor::makeThreadExecutor();
    parts.scheduler = Scheduler::makeEventLoopScheduler();
    parts.directoryWatcher = platform::makeDirectoryWatcher();
    parts.userDefaults = std::make_unique<InMemoryUserDefaults>();
    parts.workspace = std::make_unique<FakeWorkspace>();
    parts.loginItems = std::make_unique<NoLoginItems>();
    parts.imagePicker = std::make_unique<NoPicker>();
    parts.applicationSupportDirectory = std::filesystem::temp_directory_path();
    AppStateStore store(std::move(parts));

    const double launchedAt = monotonicSeconds();
    store.startIfNeeded();
    while (!store.lastUpdatedAt() || store.isRefreshing()) runFor(0.05);
    std::printf("records %zu\n", store.lastRecords().size());
    std::printf("launch_scan_seconds %.2f\n", monotonicSeconds() - launchedAt);
    runFor(options.settle);

    // Idle.
    double cpu = processCpuSeconds();
    double wall = monotonicSeconds();
    double scanCpu = fullScanCpu->load();
    int scans = fullScans->load();
    runFor(options.seconds);
    const double idleCpu = processCpuSeconds() - cpu;
    const double idleWall = monotonicSeconds() - wall;
    const double idleScanCpu = fullScanCpu->load() - scanCpu;
    const int idleScans = fullScans->load() - scans;
    std::printf("idle_seconds %.1f\n", idleWall);
    std::printf("idle_cpu_seconds %.4f\n", idleCpu);
    std::printf("idle_cpu_percent %.4f\n", 100 * idleCpu / idleWall);
    std::printf("idle_rss_mib %.1f\n", static_cast<double>(statusKiB("VmRSS")) / 1024);
    std::printf("peak_rss_mib %.1f\n", static_cast<double>(statusKiB("VmHWM")) / 1024);

    // Append: a writer process of its own (this program again, started before the phase so that
    // starting it is not counted; a forked copy would make every page this process then writes a
    // copy-on-write fault) appends from a set instant on and says when it wrote each line.
    const int count = static_cast<int>(options.seconds * options.rate);
    const auto transcript = options.brain / options.conversation / ".system_generated" / "logs" / "transcript.jsonl";
    const auto timesFile =
        std::filesystem::temp_directory_path() / ("halvorn-follow-times-" + std::to_string(::getpid()));
    const double startAt = monotonicSeconds() + 0.5;
    const std::string countText = std::to_string(count);
    const std::string rateText = std::to_string(options.rate);
    const std::string startText = std::to_string(startAt);
    const char* writerArguments[] = {"halvorn_follow_bench", "--write",         transcript.c_str(), countText.c_str(),
                                     rateText.c_str(),       startText.c_str(), timesFile.c_str(),  nullptr};
    pid_t writer = 0;
    if (::posix_spawn(&writer, "/proc/self/exe", nullptr, nullptr, const_cast<char* const*>(writerArguments),
                      environ) != 0) {
        std::perror("posix_spawn");
        return 1;
    }
    const int64_t baseTokens = store.snapshot().totals5h.outputTokens;
    std::vector<double> seenAt(static_cast<size_t>(count), -1);
    QObject::connect(&store, &AppStateStore::snapshotChanged, [&] {
        const double now = monotonicSeconds();
        const int64_t seen =
            std::min<int64_t>((store.snapshot().totals5h.outputTokens - baseTokens) / kTokensPerLine, count);
        for (int64_t i = 0; i < seen; ++i) {
            if (seenAt[static_cast<size_t>(i)] < 0) seenAt[static_cast<size_t>(i)] = now;
        }
    });
    runFor(startAt - monotonicSeconds());
    const std::map<int, double> runBefore = threadRunNanoseconds();
    cpu = processCpuSeconds();
    wall = monotonicSeconds();
    scanCpu = fullScanCpu->load();
    scans = fullScans->load();
    // The writer's schedule, then the last line's refresh; the loop is not woken to look for it.
    runFor(count / options.rate + 1.5);
    const double appendCpu = processCpuSeconds() - cpu;
    int writerStatus = 0;
    ::waitpid(writer, &writerStatus, 0);
    std::vector<double> writtenAt(static_cast<size_t>(count), -1);
    {
        std::ifstream times(timesFile, std::ios::binary);
        times.read(reinterpret_cast<char*>(writtenAt.data()), static_cast<std::streamsize>(count * sizeof(double)));
    }
    std::filesystem::remove(timesFile);
    if (!WIFEXITED(writerStatus) || WEXITSTATUS(writerStatus) != 0) {
        std::fprintf(stderr, "the writer failed\n");
        return 1;
    }
    // Where the appends' time went, thread by thread (the main thread's id is the process's).
    for (const auto& [thread, nanoseconds] : threadRunNanoseconds()) {
        const auto before = runBefore.find(thread);
        const double spent = nanoseconds - (before == runBefore.end() ? 0 : before->second);
        if (spent > 0) {
            std::printf("thread_%s_cpu_per_line_us %.1f\n",
                        thread == ::getpid() ? "main" : std::to_string(thread).c_str(),
                        1e-3 * spent / (options.seconds * options.rate));
        }
    }
    const double appendWall = monotonicSeconds() - wall;
    const double appendScanCpu = fullScanCpu->load() - scanCpu;
    const int appendScans = fullScans->load() - scans;
    std::vector<double> latencies;
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        if (seenAt[static_cast<size_t>(i)] < 0) {
            ++missing;
        } else {
            latencies.push_back(seenAt[static_cast<size_t>(i)] - writtenAt[static_cast<size_t>(i)]);
        }
    }
    // Where a pass goes: the rescan (above), and the figures, once with every record counted
    // and once as the store counts them after a rescan of the appended transcript.
    const std::vector<ConversationRecord>& records = store.lastRecords();
    double computeBefore = threadCpuSeconds();
    for (int i = 0; i < 20; ++i) QuotaCalculator::computeSnapshot(records, store.settings(), Instant::now());
    const double everyRecordCpu = (threadCpuSeconds() - computeBefore) / 20;
    const auto live = std::find_if(records.begin(), records.end(),
                                   [&](const ConversationRecord& record) { return record.id == options.conversation; });
    const std::vector<size_t> livePlace{static_cast<size_t>(live - records.begin())};
    // The appended record changes on every pass: it alternates between two copies of its steps.
    std::vector<ConversationRecord> changed = records;
    changed[livePlace[0]].steps = StepList(std::vector<StepUsage>(live->steps.begin(), live->steps.end()));
    QuotaTracker tracker;
    tracker.snapshot(records, store.settings(), Instant::now());
    computeBefore = threadCpuSeconds();
    for (int i = 0; i < 20; ++i) {
        tracker.recordsChanged(livePlace);
        tracker.snapshot(i % 2 == 0 ? changed : records, store.settings(), Instant::now());
    }
    const double trackedCpu = (threadCpuSeconds() - computeBefore) / 20;
    std::printf("rescans %d\n", rescans->load());
    std::printf("rescan_cpu_per_pass_us %.1f\n", 1e6 * rescanCpu->load() / std::max(1, rescans->load()));
    std::printf("compute_snapshot_us %.1f\n", 1e6 * everyRecordCpu);
    std::printf("tracked_snapshot_us %.1f\n", 1e6 * trackedCpu);
    const double beyondIdle = appendCpu - idleCpu / idleWall * appendWall;
    // The same without the full scans of either phase: what following the appends itself costs.
    const double steadyIdleRate = (idleCpu - idleScanCpu) / idleWall;
    const double beyondSteadyIdle = (appendCpu - appendScanCpu) - steadyIdleRate * appendWall;
    // At rest, with the safety net at its real pace: one more full scan, as the store starts it,
    // its cost on the scanning thread spread over the interval the store then keeps (a thousand
    // times the scan's duration on the store's clock, one to five minutes).
    const double scanCpuBefore = fullScanCpu->load();
    const Instant scanStartedAt = Instant::now();
    bool scanned = false;
    store.refreshQuota([&] { scanned = true; });
    while (!scanned) runFor(0.01);
    const double scanSeconds = Instant::now() - scanStartedAt;
    const double scanCost = fullScanCpu->load() - scanCpuBefore;
    const double safetyInterval = std::clamp(1000 * scanSeconds, 60.0, 300.0);
    std::printf("full_scans_idle %d\n", idleScans);
    std::printf("full_scans_append %d\n", appendScans);
    std::printf("full_scan_cpu_ms %.1f\n", 1e3 * scanCost);
    std::printf("full_scan_interval_s %.0f\n", safetyInterval);
    std::printf("idle_cpu_percent_steady %.4f\n", 100 * (steadyIdleRate + scanCost / safetyInterval));
    std::printf("append_lines %d\n", count);
    std::printf("append_lines_not_seen %d\n", missing);
    std::printf("append_cpu_seconds %.4f\n", appendCpu);
    std::printf("append_cpu_per_line_us %.1f\n", 1e6 * appendCpu / count);
    std::printf("append_cpu_per_line_beyond_idle_us %.1f\n", 1e6 * beyondIdle / count);
    std::printf("append_cpu_per_line_steady_us %.1f\n", 1e6 * beyondSteadyIdle / count);
    std::printf("latency_median_s %.3f\n", percentile(latencies, 0.5));
    std::printf("latency_p90_s %.3f\n", percentile(latencies, 0.9));
    std::printf("latency_max_s %.3f\n", percentile(latencies, 1.0));

    // Floor: the same lines, each read alone as soon as it is written.
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(line(i));
    const auto alone = std::filesystem::temp_directory_path() / ("halvorn-follow-floor-" + std::to_string(::getpid()));
    const auto aloneLogs = alone / "c" / ".system_generated" / "logs";
    std::filesystem::create_directories(aloneLogs);
    TranscriptScanner single(alone);
    single.scanAll();
    double floorCpu = 0;
    {
        const int file =
            ::open((aloneLogs / "transcript.jsonl").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        for (const std::string& text : lines) {
            if (::write(file, text.data(), text.size()) < 0) return 1;
            const double before = threadCpuSeconds();
            single.scanAll();
            floorCpu += threadCpuSeconds() - before;
        }
        ::close(file);
    }
    std::filesystem::remove_all(alone);
    const double floorPerLine = floorCpu / count;

    const double linesPerPass = static_cast<double>(count) / std::max(1, rescans->load());
    // While the writes go on, a round is one timer wake-up and the hand-over to the scanner and back.
    const double passOverhead = wakeCpu + handOverCpu;
    std::printf("wake_cpu_us %.1f\n", 1e6 * wakeCpu);
    std::printf("handover_cpu_us %.1f\n", 1e6 * handOverCpu);
    std::printf("lines_per_pass %.2f\n", linesPerPass);
    std::printf("pass_overhead_per_line_us %.1f\n", 1e6 * passOverhead / linesPerPass);
    std::printf("ratio_pass_overhead_to_floor %.2f\n", passOverhead / linesPerPass / floorPerLine);
    std::printf("floor_per_line_us %.1f\n", 1e6 * floorPerLine);
    std::printf("ratio_per_line_to_floor %.2f\n", beyondIdle / count / floorPerLine);
    std::printf("ratio_per_line_steady_to_floor %.2f\n", beyondSteadyIdle / count / floorPerLine);
    return missing == 0 ? 0 : 1;
}
