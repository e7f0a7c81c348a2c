#include "HeadlessDump.h"

#include <semaphore>
#include <thread>

#include "model/RecordJson.h"
#include "model/SettingsDocument.h"
#include "quota/QuotaCalculator.h"
#include "resources/SystemResourceMonitor.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn {

namespace {

enum class DumpOutcome { printed, encodeFailed, writeFailed };

DumpOutcome dump(const HeadlessDumpEnvironment& env) {
    TranscriptScanner scanner(env.brainDirectory);
    SystemResourceMonitor monitor(env.makeHostStatistics(), env.clock);
    // sleep_for runs on the steady clock and resumes after interruptions, as the CPU baseline wants.
    std::this_thread::sleep_for(env.settleDelay);

    // Steps older than the report's week are only summed: months of history stay cheap.
    const std::vector<ConversationRecord> records = scanner.scanAll(TranscriptScanner::foldHorizon(env.clock()));
    const SystemMetrics metrics = monitor.sample();
    const QuotaSettings settings =
        env.userDefaults ? settingsOrDefaults(env.userDefaults->string(settingsDefaultsKey)) : QuotaSettings{};
    const QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(records, settings, env.clock());

    const auto text = encodeReport(HeadlessDumpReport{snapshot, metrics});
    if (!text) return DumpOutcome::encodeFailed;
    // A closed pipe or a full disk must not pass for a printed report.
    const bool written = std::fwrite(text->data(), 1, text->size(), env.out) == text->size() &&
                         std::fputc('\n', env.out) != EOF && std::fflush(env.out) == 0 && !std::ferror(env.out);
    return written ? DumpOutcome::printed : DumpOutcome::writeFailed;
}

}  // namespace

int runHeadlessDump(const HeadlessDumpEnvironment& environment) {
    std::binary_semaphore finished(0);
    DumpOutcome outcome = DumpOutcome::printed;
    std::thread task([&] {
        outcome = dump(environment);
        finished.release();
    });
    finished.acquire();
    task.join();

    switch (outcome) {
        case DumpOutcome::printed: return 0;
        case DumpOutcome::encodeFailed:
            std::fputs("Failed to encode report\n", environment.err);
            std::fflush(environment.err);
            return 1;
        case DumpOutcome::writeFailed: return 1;
    }
    return 1;
}

}  // namespace halvorn
