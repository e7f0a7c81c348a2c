#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ScannerFixture.h"
#include "json/RecordJson.h"
#include "model/Instant.h"
#include "quota/QuotaCalculator.h"

namespace halvorn {
namespace {

const Instant t0 = *parseIso8601("2025-03-12T12:00:00Z");

std::string isoAt(Instant instant) { return *formatIso8601Utc(instant); }

// A token line stamped `instant` (none: the line carries no time and takes the file's).
std::string stepLine(int64_t index, std::optional<Instant> instant, int64_t input, int64_t output) {
    std::string line = "{";
    if (index >= 0) line += R"("step_index":)" + std::to_string(index) + ",";
    if (instant) line += R"("created_at":")" + isoAt(*instant) + R"(",)";
    line += R"("input_tokens":)" + std::to_string(input) + R"(,"cache_read_tokens":5,"output_tokens":)" +
            std::to_string(output) + R"(,"pad":")" + std::string(static_cast<size_t>((index + 90) % 90), 'x') + "\"}\n";
    return line;
}

// A scanner that folds beside one that does not, over the same data directory, read in small
// chunks so that folding happens many times within one transcript.
class TranscriptFoldingTest : public testing::ScannerFixture {
protected:
    // Both scanners scan; the snapshots of their records must be equal, bit for bit, at `now` and
    // at instants after it.
    void expectSameReport(Instant now, const char* when) {
        const std::vector<ConversationRecord> plainRecords = plain.scanAll();
        const std::vector<ConversationRecord> foldedRecords = folding.scanAll(TranscriptScanner::foldHorizon(now));
        ASSERT_EQ(plainRecords.size(), foldedRecords.size()) << when;
        for (size_t i = 0; i < plainRecords.size(); ++i) {
            const ConversationRecord& a = plainRecords[i];
            const ConversationRecord& b = foldedRecords[i];
            EXPECT_EQ(a.id, b.id) << when;
            EXPECT_EQ(a.title, b.title) << when;
            EXPECT_EQ(a.currentModel, b.currentModel) << when;
            EXPECT_EQ(a.lastModifiedAt, b.lastModifiedAt) << when << " " << a.id;
            EXPECT_EQ(static_cast<int64_t>(a.steps.size()), b.foldedSteps.count + static_cast<int64_t>(b.steps.size()))
                << when << " " << a.id;
        }
        for (const double later : {0.0, 600.0, 86400.0, 30 * 86400.0}) {
            const auto expected = QuotaCalculator::computeSnapshot(plainRecords, QuotaSettings{}, now + later);
            const auto actual = QuotaCalculator::computeSnapshot(foldedRecords, QuotaSettings{}, now + later);
            EXPECT_TRUE(actual == expected) << when << ", " << later << " s later";
            EXPECT_EQ(toJson(actual, InstantForm::secondsSinceReferenceDate)->dump(),
                      toJson(expected, InstantForm::secondsSinceReferenceDate)->dump())
                << when << ", " << later << " s later";
        }
    }

    int64_t keptSteps(const char* id) const { return static_cast<int64_t>(folding.cachedTranscript(id)->steps.size()); }
    int64_t foldedSteps(const char* id) const { return folding.cachedTranscript(id)->foldedSteps.count; }

    TranscriptScanner plain{brain, nullptr, 128};
    TranscriptScanner folding{brain, nullptr, 128};
};

TEST_F(TranscriptFoldingTest, FoldingWhileReadingAndAsStepsAgeKeepsTheReport) {
    std::mt19937 random(3);
    const auto tokens = [&] { return static_cast<int64_t>(random() % 5000); };
    // "long": 600 steps over the last 40 days in line order, with a user input and a few lines
    // without an index or a time.
    std::string text = R"({"type":"USER_INPUT","content":"<USER_REQUEST>old work</USER_REQUEST>"})"
                       "\n";
    for (int i = 0; i < 600; ++i) {
        const Instant when = t0 - 40 * 86400 + i * (39.9 * 86400 / 600);
        text += stepLine(i % 50 == 7 ? -1 : i, i % 70 == 3 ? std::nullopt : std::optional(when), tokens(), tokens());
    }
    write("long", text);
    setModified("long", static_cast<time_t>((t0 - 30 * 86400).unixSeconds()));
    // "recent first": a recent step, then old ones that must stay as they are.
    write("recent first",
          stepLine(1, t0 - 60, 10, 1) + stepLine(2, t0 - 20 * 86400, 20, 2) + stepLine(3, t0 - 21 * 86400, 30, 3));
    // "all old": nothing left once folded; its file is older than its last step.
    write("all old", stepLine(1, t0 - 20 * 86400, 40, 4) + stepLine(2, t0 - 19 * 86400, 50, 5));
    setModified("all old", static_cast<time_t>((t0 - 25 * 86400).unixSeconds()));

    expectSameReport(t0, "first scan");
    EXPECT_GT(foldedSteps("long"), 400);
    EXPECT_LT(keptSteps("long"), 150);
    EXPECT_EQ(foldedSteps("recent first"), 0);
    EXPECT_EQ(keptSteps("all old"), 0);

    // Appended: a repeat of a folded index (still a duplicate), steps older than the horizon after
    // recent ones, and new steps.
    append("long", stepLine(10, t0 + 3600, 999999, 999999) + stepLine(1000, t0 - 15 * 86400, 7, 7) +
                       stepLine(1001, t0 + 7200, 8, 8) + stepLine(-1, std::nullopt, 9, 9));
    setModified("long", static_cast<time_t>((t0 + 7200).unixSeconds()));  // the time of the untimed line
    const int64_t keptBefore = keptSteps("long");
    expectSameReport(t0 + 2 * 86400, "after appending, two days on");
    EXPECT_LT(keptSteps("long"), keptBefore + 4);

    // Nothing changes on disk; twenty days on, every step has aged and is folded on the rescan.
    expectSameReport(t0 + 20 * 86400, "twenty days on, unchanged files");
    EXPECT_EQ(keptSteps("long"), 0);
    EXPECT_EQ(keptSteps("recent first"), 0);
}

// Sums per five minutes are for the history reports alone: a scanner keeps them only when asked,
// and the other sums are the same either way, read on one thread or several.
TEST_F(TranscriptFoldingTest, SlotSumsAreKeptOnlyWhenAsked) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += stepLine(i, t0 - 30 * 86400 + i * 3600.0, 100 + i, i);
    write("history", text);
    TranscriptScanner reporting{brain, nullptr, 128};
    reporting.keepSlotSums(true);
    for (const size_t workers : {size_t{1}, size_t{3}}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        TranscriptScanner running{brain, nullptr, 128};
        running.setParallelism({.workers = workers, .minimumBytes = 0, .minimumFiles = 0});
        const auto lean = running.scanAll(TranscriptScanner::foldHorizon(t0));
        const auto detailed = reporting.scanAll(TranscriptScanner::foldHorizon(t0));
        ASSERT_EQ(lean.size(), 1u);
        ASSERT_EQ(detailed.size(), 1u);
        EXPECT_EQ(lean[0].foldedSteps.count, 200);
        EXPECT_TRUE(lean[0].foldedSteps.perSlot.empty());
        EXPECT_EQ(detailed[0].foldedSteps.perSlot.size(), 200u);
        EXPECT_EQ(lean[0].foldedSteps.actualTokens, detailed[0].foldedSteps.actualTokens);
        EXPECT_EQ(lean[0].foldedSteps.newestTimestamp, detailed[0].foldedSteps.newestTimestamp);
    }
}

// The one-shot reader of all history: each transcript's record handed over once, with its place
// in the listing, the same as a full scan gives it, and nothing kept after.
TEST_F(TranscriptFoldingTest, ScanEachHandsOverWhatAFullScanGivesAndKeepsNothing) {
    for (int c = 0; c < 7; ++c) {
        std::string text;
        for (int i = 0; i < 40 + c * 13; ++i) text += stepLine(i, t0 - (c + 2) * 86400.0 + i * 977.0, 100 + i, c + i);
        write("conversation " + std::to_string(c), text);
    }
    write("empty", "");
    const Instant everything{std::numeric_limits<double>::infinity()};
    TranscriptScanner whole{brain, nullptr, 128};
    whole.keepSlotSums(true);
    const auto expected = whole.scanAll(everything);
    ASSERT_EQ(expected.size(), 8u);
    for (const size_t workers : {size_t{1}, size_t{3}}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        TranscriptScanner each{brain, nullptr, 128};
        each.keepSlotSums(true);
        each.setParallelism({.workers = workers, .minimumBytes = 0, .minimumFiles = 0});
        std::mutex mutex;
        std::vector<std::optional<ConversationRecord>> taken(expected.size());
        ASSERT_TRUE(each.scanEach(everything, [&](size_t place, ConversationRecord&& record) {
            const std::lock_guard lock(mutex);
            ASSERT_LT(place, taken.size());
            EXPECT_FALSE(taken[place]) << "handed over twice";
            taken[place] = std::move(record);
        }));
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(taken[i]) << i;
            EXPECT_EQ(*taken[i], expected[i]) << expected[i].id.str();
        }
        EXPECT_EQ(each.cachedTranscriptCount(), 0u);
        EXPECT_EQ(each.cachedStepBytes(), 0u);
    }
    TranscriptScanner missing{brain / "not there", nullptr, 128};
    EXPECT_TRUE(missing.scanEach(everything, [](size_t, ConversationRecord&&) { ADD_FAILURE(); }))
        << "no data directory is no history, not a failure";
}

}  // namespace
}  // namespace halvorn
