#include "HeadlessDump.h"

#include <functional>
#include <memory>
#include <semaphore>
#include <thread>

#include "HeadlessScan.h"
#include "json/RecordJson.h"
#include "json/SettingsDocument.h"
#include "quota/QuotaCalculator.h"

namespace halvorn {

namespace {

enum class DumpOutcome { printed, encodeFailed, writeFailed };

// `finish` is called once the outcome is known; what runs after it only lets go of the scan's
// state and touches nothing the caller owns.
void dump(const HeadlessDumpEnvironment& env, const std::function<void(DumpOutcome)>& finish) {
    const HeadlessScan scan = scanOnce(env);
    const QuotaSettings settings =
        env.userDefaults ? settingsOrDefaults(env.userDefaults->string(settingsDefaultsKey)) : QuotaSettings{};
    const QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(scan.records, settings, scan.now);

    const auto text = encodeReport(HeadlessDumpReport{snapshot, scan.metrics});
    if (!text) {
        finish(DumpOutcome::encodeFailed);
        return;
    }
    // A closed pipe or a full disk must not pass for a printed report.
    const bool written = std::fwrite(text->data(), 1, text->size(), env.out) == text->size() &&
                         std::fputc('\n', env.out) != EOF && std::fflush(env.out) == 0 && !std::ferror(env.out);
    finish(written ? DumpOutcome::printed : DumpOutcome::writeFailed);
}

}  // namespace

int runHeadlessDump(const HeadlessDumpEnvironment& environment) {
    struct Result {
        std::binary_semaphore finished{0};
        DumpOutcome outcome = DumpOutcome::printed;
    };
    const auto result = std::make_shared<Result>();
    std::thread task([result, &environment] {
        dump(environment, [&](DumpOutcome outcome) {
            result->outcome = outcome;
            result->finished.release();
        });
    });
    result->finished.acquire();
    // The report is out: the process ends without waiting for the task to free the state of
    // every transcript it read (many thousands of them take a noticeable while).
    task.detach();
    const DumpOutcome outcome = result->outcome;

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
