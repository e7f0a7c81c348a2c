#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ScannerFixture.h"
#include "model/Instant.h"

namespace halvorn {
namespace {

// A corpus of every kind of transcript the scanner meets, written from one seed: empty, tiny,
// big enough for many chunks, an unfinished last line, lines longer than a chunk, duplicate and
// missing step indices, steps still in progress, titles, model switches, unreadable lines.
class Corpus {
public:
    Corpus(std::filesystem::path brain, uint32_t seed) : brain_(std::move(brain)), random_(seed) {}

    std::filesystem::path transcriptOf(const std::string& id) const {
        return brain_ / id / ".system_generated" / "logs" / "transcript.jsonl";
    }

    void appendTo(const std::string& id, const std::string& text) {
        std::filesystem::create_directories(transcriptOf(id).parent_path());
        std::ofstream(transcriptOf(id), std::ios::binary | std::ios::app) << text;
    }

    std::string lines(size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) out += line();
        return out;
    }

    std::string line() {
        const std::string time = R"("created_at":"2025-01-)" + std::to_string(10 + random_() % 18) + "T0" +
                                 std::to_string(random_() % 10) + ":12:3" + std::to_string(random_() % 10) + ".25Z\"";
        switch (random_() % 10) {
            case 0:  // a user input: a title, now and then a model switch, now and then long
                return R"({"type":"USER_INPUT",)" + time + R"(,"content":")" +
                       (random_() % 3 == 0 ? "<USER_SETTINGS_CHANGE>Model Selection from A to Model " +
                                                 std::to_string(random_() % 5) + ".</USER_SETTINGS_CHANGE>"
                                           : std::string()) +
                       "<USER_REQUEST>  请 fix\\n the " + std::string(random_() % 3 == 0 ? 200 : 5, 'x') + " build " +
                       std::to_string(random_() % 100) + "</USER_REQUEST>\"}\n";
            case 1:  // tool output: no marker, sometimes longer than a chunk
                return R"({"type":"TOOL","output":")" + std::string(random_() % 4 == 0 ? 9000 : 300, 'o') + "\"}\n";
            case 2: return "not json \"input_tokens\" at all\n";
            case 3:  // no index: a synthetic one
                return R"({"input_tokens":3,"output_tokens":)" + std::to_string(random_() % 50) + "," + time + "}\n";
            case 4:  // in progress
                return R"({"step_index":)" + std::to_string(random_() % 40) +
                       R"(,"status":"RUNNING","input_tokens":1})"
                       "\n";
            case 5: return "\n";
            default:  // a step, with indices that repeat now and then
                return R"({"step_index":)" + std::to_string(random_() % 60) + R"(,"status":"DONE","input_tokens":)" +
                       std::to_string(random_() % 1000) + R"(,"cache_read_tokens":7,"output_tokens":)" +
                       std::to_string(random_() % 500) + "," + time + "}\n";
        }
    }

    // Conversations of mixed sizes, some without a transcript, some with an unfinished last line.
    void populate(int conversations) {
        for (int c = 0; c < conversations; ++c) {
            const std::string id = "conv-" + std::to_string(ids_.size()) + "-" + std::to_string(random_() % 1000);
            ids_.push_back(id);
            switch (random_() % 6) {
                case 0: appendTo(id, ""); break;
                case 1: appendTo(id, line()); break;
                case 2: appendTo(id, lines(150 + random_() % 150)); break;
                case 3: appendTo(id, lines(20) + R"({"step_index":999,"input_tokens":1)"); break;
                case 4: std::filesystem::create_directories(brain_ / id); break;
                default: appendTo(id, lines(random_() % 40)); break;
            }
        }
        std::ofstream(brain_ / "plain-file") << "ignored";
    }

    // What happens between two scans: growth, completed lines, truncation, new and removed
    // conversations.
    void change() {
        for (int i = 0; i < 12; ++i) {
            const std::string& id = ids_[random_() % ids_.size()];
            switch (random_() % 8) {
                case 0: {
                    // Cut short, mid-line (not to nothing: emptying a file makes its next close
                    // wait for the disk).
                    const auto size = std::filesystem::file_size(transcriptOf(id), ignored_);
                    if (!ignored_ && size > 1) std::filesystem::resize_file(transcriptOf(id), size / 2, ignored_);
                    break;
                }
                case 1: std::filesystem::remove_all(brain_ / id, ignored_); break;
                case 2: appendTo(id, "}\n" + lines(3)); break;
                default: appendTo(id, lines(random_() % 80)); break;
            }
        }
        ids_.push_back("late-" + std::to_string(random_()));
        appendTo(ids_.back(), lines(50));
    }

    const std::vector<std::string>& ids() const { return ids_; }
    uint32_t next() { return static_cast<uint32_t>(random_()); }

private:
    std::filesystem::path brain_;
    std::mt19937 random_;
    std::vector<std::string> ids_;
    std::error_code ignored_;
};

void expectSameScanners(const TranscriptScanner& single, const TranscriptScanner& parallel,
                        const std::vector<std::string>& ids) {
    ASSERT_EQ(single.cachedTranscriptCount(), parallel.cachedTranscriptCount());
    for (const auto& id : ids) {
        const CachedTranscript* a = single.cachedTranscript(id);
        const CachedTranscript* b = parallel.cachedTranscript(id);
        ASSERT_EQ(a == nullptr, b == nullptr) << id;
        if (a) {
            ASSERT_EQ(*a, *b) << id;
        }
    }
    EXPECT_EQ(single.bytesRead(), parallel.bytesRead());
}

// The scan spread over threads gives exactly what one thread gives, record by record and in
// the cache: cold scans and rescans after changes, over rounds with different chunk sizes and
// thread counts, every other round folding the steps before the middle of the corpus's days. One
// corpus changes from round to round (folders are slow to remove here).
TEST(TranscriptScannerParallelTest, GivesWhatOneThreadGives) {
    testing::TemporaryDirectory directory;
    const std::filesystem::path brain = directory.path() / "brain";
    std::filesystem::create_directories(brain);
    Corpus corpus(brain, 16);
    corpus.populate(32);
    for (uint32_t round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        corpus.populate(2);
        const size_t chunk = 512 + corpus.next() % 8192;
        TranscriptScanner single(brain, nullptr, chunk);
        TranscriptScanner parallel(brain, nullptr, chunk);
        single.setParallelism({.workers = 1, .minimumBytes = 0, .minimumFiles = 0});
        const size_t workers = 2 + round % 4;
        parallel.setParallelism({.workers = workers, .minimumBytes = 0, .minimumFiles = 0});
        const Instant foldBefore = round % 2 == 1 ? parseIso8601("2025-01-18T00:00:00Z").value()
                                                  : Instant{-std::numeric_limits<double>::infinity()};

        for (int scan = 0; scan < 3; ++scan) {
            const auto expected = single.scanAll(foldBefore);
            const auto records = parallel.scanAll(foldBefore);
            ASSERT_EQ(records.size(), expected.size());
            for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i], expected[i]) << records[i].id;
            expectSameScanners(single, parallel, corpus.ids());
            if (round % 2 == 1) {
                EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                        [](const ConversationRecord& r) { return !r.foldedSteps.empty(); }));
            }
            corpus.change();
        }
        EXPECT_EQ(single.workerThreadCount(), 0U);
        EXPECT_EQ(parallel.workerThreadCount(), workers - 1);
    }
}

using TranscriptScannerWorkTest = testing::ScannerFixture;

// A rescan with little to read stays on the scanning thread; a scan with many transcripts to
// read takes the pool.
TEST_F(TranscriptScannerWorkTest, SpreadsOnlyAScanWithMuchToRead) {
    scanner.setParallelism({.workers = 2, .minimumBytes = 1 << 20, .minimumFiles = 8});
    for (int i = 0; i < 4; ++i) write("c" + std::to_string(i), step(i));
    scanner.scanAll();
    EXPECT_EQ(scanner.workerThreadCount(), 0U);
    for (int i = 4; i < 12; ++i) write("c" + std::to_string(i), step(i));
    EXPECT_EQ(scanner.scanAll().size(), 12U);
    EXPECT_EQ(scanner.workerThreadCount(), 1U);
    EXPECT_EQ(opener->opens, 12);
}

}  // namespace
}  // namespace halvorn
