// Writes the input as one conversation's transcript, in two parts with a scan after each, and
// checks that the scanner (reading in tiny chunks) ends where parsing every complete line of the
// whole input once would: the same steps, title, model and consumed offset. A second scanner that
// folds old steps must give the same snapshot as the first.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "quota/QuotaCalculator.h"
#include "transcript/TranscriptLineParser.h"
#include "transcript/TranscriptScanner.h"

namespace {

// One data directory per process, made on first use and removed at exit.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvorn-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        std::filesystem::create_directories(transcript().parent_path());
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path brain() const { return root_; }
    std::filesystem::path transcript() const {
        return root_ / "conversation" / ".system_generated" / "logs" / "transcript.jsonl";
    }

private:
    std::filesystem::path root_;
};

void write(const std::filesystem::path& path, std::string_view bytes, std::ios::openmode mode) {
    std::ofstream out(path, std::ios::binary | mode);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    static halvorn::TranscriptLineParser reference;
    if (size == 0) return 0;
    // The first byte picks the chunk size and where the file is split between the two scans.
    const size_t chunk = 64 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = input.empty() ? 0 : (static_cast<size_t>(data[0]) * 7919) % (input.size() + 1);

    halvorn::TranscriptScanner scanner(scratch.brain(), nullptr, chunk);
    halvorn::TranscriptScanner folding(scratch.brain(), nullptr, chunk);
    // Folds what the corpus stamps before 2025-02-01 on the first scan and before 2025-03-01 on
    // the second, as steps age in a long run.
    const halvorn::Instant horizon = *halvorn::parseIso8601("2025-02-01T00:00:00Z");
    write(scratch.transcript(), input.substr(0, split), std::ios::trunc);
    scanner.scanAll();
    folding.scanAll(horizon);
    write(scratch.transcript(), input.substr(split), std::ios::app);
    const auto records = scanner.scanAll();
    if (records.size() != 1) std::abort();
    const auto foldedRecords = folding.scanAll(horizon + 28 * 86400);
    for (const double later : {0.0, 86400.0, 400 * 86400.0}) {
        const halvorn::Instant now = horizon + 28 * 86400 + halvorn::TranscriptScanner::foldMarginSeconds + later;
        if (!(halvorn::QuotaCalculator::computeSnapshot(foldedRecords, {}, now) ==
              halvorn::QuotaCalculator::computeSnapshot(records, {}, now))) {
            std::abort();
        }
    }

    halvorn::CachedTranscript expected;
    expected.lastModifiedAt = scanner.cachedTranscript("conversation")->lastModifiedAt;
    size_t start = 0;
    for (size_t end = input.find('\n'); end != std::string_view::npos; end = input.find('\n', start)) {
        if (end > start) reference.parseLine(input.substr(start, end - start), expected);
        start = end + 1;
    }
    const halvorn::CachedTranscript& cached = *scanner.cachedTranscript("conversation");
    // Steps of the first part are stamped with the file time of the first scan, so compare
    // what does not depend on it.
    if (cached.lastByteOffset != start || cached.title != expected.title ||
        cached.currentModel != expected.currentModel || cached.steps.size() != expected.steps.size() ||
        cached.seenStepIndices != expected.seenStepIndices ||
        cached.syntheticStepCounter != expected.syntheticStepCounter) {
        std::abort();
    }
    for (size_t i = 0; i < cached.steps.size(); ++i) {
        const auto& a = cached.steps[i];
        const auto& b = expected.steps[i];
        if (a.stepIndex != b.stepIndex || a.inputTokens != b.inputTokens || a.cacheReadTokens != b.cacheReadTokens ||
            a.outputTokens != b.outputTokens || a.modelName != b.modelName) {
            std::abort();
        }
    }
    return 0;
}
