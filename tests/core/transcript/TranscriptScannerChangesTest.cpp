/*
 * Checks TranscriptScanner::scanChanged, which rescans only the transcripts a TranscriptChanges
 * names, or relists conversations when its listing flag is set, and returns a RecordChanges to
 * apply to the previous record list. Correctness is judged against a twin scanner's full scanAll
 * over the same file states, comparing the record lists and the cache counts. Other tests bound
 * the descriptors held during a wide rescan, count opens to show unnamed transcripts are left
 * unread, and check the results with no earlier scan or with the data directory gone.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "ScannerFixture.h"

namespace halvorn {
namespace {

// A rescan of what changed against the full scan of a second scanner that saw the same states
// of the files: the records must be the same, in the same order.
class TranscriptScannerChangesTest : public testing::ScannerFixture {
protected:
    // Three conversations with transcripts, plus a folder without one that yields no record, so
    // three records are expected.
    void SetUp() override {
        write("a", step(1) + step(2));
        write("b", step(1, 20, R"(,"title":"B")"));
        write("c", step(1));
        std::filesystem::create_directories(brain / "no-transcript");
        current = scanner.scanAll();
        ASSERT_EQ(current.size(), 3u);
        // The twin scans the same starting files, so that from here on both have seen the same
        // history.
        twin.scanAll();
    }

    // Rescans what `changes` names and checks it against the twin's full scan.
    void expectSameAsFullScan(const TranscriptChanges& changes, const std::string& what) {
        // A fold bound this low folds nothing, so the records keep every step.
        RecordChanges rescanned = scanner.scanChanged(changes, Instant{-1e300});
        std::move(rescanned).applyTo(current);
        const auto full = twin.scanAll();
        EXPECT_EQ(current, full) << what;
        // Both scanners must have cached the same number of transcripts, so a rescan may neither
        // leak nor lose cache entries.
        EXPECT_EQ(scanner.cachedTranscriptCount(), twin.cachedTranscriptCount()) << what;
    }

    TranscriptScanner twin{brain};
    std::vector<ConversationRecord> current;  // the scanner's last result, brought up to date
};

// The cases run in order on the same files, each building on the one before. For example, "its
// other half" completes the step 4 line begun by "half a line". {{"a"}} names one transcript, {{},
// true} only sets the listing flag, and {} reports nothing.
TEST_F(TranscriptScannerChangesTest, RescanOfWhatChangedGivesTheFullScansRecords) {
    const struct {
        const char* what;
        std::function<void()> change;
        TranscriptChanges reported;
    } cases[] = {
        {"append", [this] { append("a", step(3)); }, {{"a"}}},
        {"half a line", [this] { append("a", R"({"step_index":4,"output)"); }, {{"a"}}},
        {"its other half",
         [this] {
             append("a", R"(_tokens":7})"
                         "\n");
         },
         {{"a"}}},
        {"truncated", [this] { ::truncate(transcriptOf("b").c_str(), 5); }, {{"b"}}},
        {"shorter replacement", [this] { write("a", step(9)); }, {{"a"}}},
        {"longer replacement", [this] { write("c", step(5) + step(6) + step(7)); }, {{"c"}}},
        {"transcript removed", [this] { std::filesystem::remove(transcriptOf("c")); }, {{"c"}}},
        {"transcript back", [this] { write("c", step(1)); }, {{"c"}}},
        {"new conversation, listed", [this] { write("d", step(1)); }, {{}, true}},
        {"new conversation, only its transcript reported", [this] { write("e", step(2)); }, {{"e"}}},
        {"transcript for a folder that had none", [this] { write("no-transcript", step(3)); }, {{"no-transcript"}}},
        {"renamed", [this] { std::filesystem::rename(brain / "a", brain / "z"); }, {{"z"}, true}},
        {"removed", [this] { std::filesystem::remove_all(brain / "b"); }, {{"b"}, true}},
        {"two at once", [this] { append("c", step(2)), append("d", step(2)); }, {{"c", "d"}}},
        {"nothing", [] {}, {}},
        {"the data directory replaced, one transcript grown",
         [this] {
             // Its conversations moved to a new one, and another transcript of that name left behind.
             const std::filesystem::path fresh = brain.string() + ".new";
             std::filesystem::create_directory(fresh);
             for (const auto& entry : std::filesystem::directory_iterator(brain)) {
                 std::filesystem::rename(entry.path(), fresh / entry.path().filename());
             }
             std::ofstream(fresh / "d/.system_generated/logs/transcript.jsonl", std::ios::app) << step(8);
             write("d", step(1, 99));
             // The old directory, holding the leftover d, is moved aside before the new one takes
             // the data directory's path. The rescan of d must then match a full scan of what is
             // now at that path.
             std::filesystem::rename(brain, brain.string() + ".old");
             std::filesystem::rename(fresh, brain);
         },
         {{"d"}}},
        {"a FIFO in a transcript's place",
         [this] {
             // The transcript's path now holds something that is not a regular file. The rescan
             // must still give the full scan's record for c.
             std::filesystem::remove(transcriptOf("c"));
             ASSERT_EQ(::mkfifo(transcriptOf("c").c_str(), 0600), 0);
         },
         {{"c"}}},
    };
    for (const auto& c : cases) {
        c.change();
        expectSameAsFullScan(c.reported, c.what);
    }
}

// Notes the most descriptors the process held when a transcript was opened.
class PeakOpener final : public TranscriptFileOpener {
public:
    FileDescriptor openForReading(int directoryFd, const char* relativePath) override {
        FileDescriptor file = real_->openForReading(directoryFd, relativePath);
        // Counted after the open, so the new descriptor is included. It is counted outside the
        // lock, so it adds no wait for other threads.
        const size_t held = heldDescriptors();
        const std::lock_guard lock(mutex_);
        peak_ = std::max(peak_, held);
        return file;
    }
    size_t peak() {
        const std::lock_guard lock(mutex_);
        return peak_;
    }
    static size_t heldDescriptors() {
        // The count includes the descriptor the iterator itself holds. Only differences from a
        // baseline taken the same way are used.
        const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
        return static_cast<size_t>(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)));
    }

private:
    std::shared_ptr<TranscriptFileOpener> real_ = makePosixFileOpener();
    std::mutex mutex_;
    size_t peak_ = 0;
};

// All 200 transcripts grow and are named. The peak above the baseline must stay under 50, so the
// named transcripts are not all open at once.
TEST_F(TranscriptScannerChangesTest, ARescanOfManyTranscriptsHoldsFewOfThemOpen) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("many" + std::to_string(i));
        write(names.back(), step(1));
    }
    const auto peakOpener = std::make_shared<PeakOpener>();
    TranscriptScanner counted{brain, peakOpener};
    std::vector<ConversationRecord> records = counted.scanAll();
    twin.scanAll();  // sees the same states of the files
    for (const std::string& name : names) append(name, step(2));
    const size_t before = PeakOpener::heldDescriptors();
    // Only names are given and the listing flag is unset, so the result must be a partial change,
    // not a whole list.
    RecordChanges changes = counted.scanChanged({names}, Instant{-1e300});
    ASSERT_FALSE(changes.whole);
    std::move(changes).applyTo(records);
    EXPECT_EQ(records, twin.scanAll());
    EXPECT_LT(peakOpener->peak() - before, 50u) << "not one descriptor for each named transcript";
}

// Both a and b grow, but only b is named. Exactly one open follows, and a keeps its old 2 steps
// even though its file now has 3.
TEST_F(TranscriptScannerChangesTest, OnlyWhatWasNamedIsLookedAt) {
    // Grown but not reported: left as it was, and so not opened.
    append("a", step(3));
    append("b", step(2));
    const int before = opener->opens;
    RecordChanges changes = scanner.scanChanged({{"b"}}, Instant{-1e300});
    EXPECT_EQ(opener->opens, before + 1) << "b alone is read";
    ASSERT_FALSE(changes.whole);
    ASSERT_EQ(changes.places.size(), 1u) << "b's record alone is handed out, with its place";
    EXPECT_EQ(std::string(current[changes.places[0]].id), "b");
    std::vector<ConversationRecord> records = current;
    std::move(changes).applyTo(records);
    ASSERT_EQ(records.size(), 3u);
    for (const auto& record : records) {
        EXPECT_EQ(record.steps.size(), std::string(record.id) == "a"   ? 2u
                                       : std::string(record.id) == "b" ? 2u
                                                                       : 1u)
            << std::string(record.id);
    }
    // A listing change alone reads nothing of the conversations already known.
    write("d", step(1));
    // The listing flag alone opens just the new conversation d, and the result is a whole list of
    // 4 records.
    const RecordChanges listed = scanner.scanChanged({{}, true}, Instant{-1e300});
    EXPECT_EQ(opener->opens, before + 2) << "only the new conversation is read";
    EXPECT_TRUE(listed.whole);
    EXPECT_EQ(listed.records.size(), 4u);
}

// Without an earlier scan, even an empty change gives a whole result equal to a full scan. Once
// the data directory is moved away, the result is empty and the cache is emptied.
TEST_F(TranscriptScannerChangesTest, WithNothingToGoOnItScansEverything) {
    TranscriptScanner fresh{brain};
    EXPECT_EQ(fresh.scanChanged({}, Instant{-1e300}), (RecordChanges{true, twin.scanAll(), {}})) << "no earlier scan";
    std::filesystem::rename(brain, brain.string() + ".away");
    EXPECT_EQ(scanner.scanChanged({{"a"}}, Instant{-1e300}), RecordChanges{}) << "the data directory went";
    EXPECT_EQ(scanner.cachedTranscriptCount(), 0u);
}

}  // namespace
}  // namespace halvorn
