/*
 * Tests for TranscriptScanner, which turns each visible conversation folder under a data directory
 * into a ConversationRecord read from its .system_generated/logs/transcript.jsonl. The scanner
 * keeps a per-conversation cache between scanAll calls. The tests call scanAll again and again
 * while files are written, appended, truncated, touched, removed or replaced, and check the
 * results. They check that only new bytes are read, that unchanged files are not opened, that
 * vanished conversations leave the cache, and that a long-lived scanner matches a fresh one. The
 * fixture's opener counts opens and can refuse them, and bytesRead shows how much was read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "ScannerFixture.h"
#include "model/Instant.h"

namespace halvorn {
namespace {

using testing::ScannerFixture;

// Collects the step indices in record order, so step sequences can be compared as plain vectors.
std::vector<int64_t> indicesOf(const ConversationRecord& record) {
    std::vector<int64_t> out;
    for (const auto& step : record.steps) out.push_back(step.stepIndex);
    return out;
}

// Linear search by id; the pointer points into `records` and is only valid while that vector
// lives, and it is nullptr when no record has the id.
const ConversationRecord* find(const std::vector<ConversationRecord>& records, const std::string& id) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == id; });
    return found == records.end() ? nullptr : &*found;
}

using TranscriptScannerTest = ScannerFixture;

// Four cases give no records: a data directory not yet created, one renamed away after a
// successful scan (which must also empty the cache), a plain file in its place, and a path that
// never existed.
TEST_F(TranscriptScannerTest, MissingOrUnlistableDataDirectoryGivesNothingAndForgets) {
    EXPECT_TRUE(scanner.scanAll().empty());
    write("c1", step(1));
    ASSERT_EQ(scanner.scanAll().size(), 1U);
    // The scanner still holds a cached entry for c1 here, so the next scan must both return
    // nothing and drop that entry.
    std::filesystem::rename(brain, directory.path() / "elsewhere");
    EXPECT_TRUE(scanner.scanAll().empty());
    EXPECT_EQ(scanner.cachedTranscriptCount(), 0U);
    std::ofstream(brain) << "a plain file";  // not a directory
    EXPECT_TRUE(scanner.scanAll().empty());

    TranscriptScanner missing(directory.path() / "nowhere");
    EXPECT_TRUE(missing.scanAll().empty());
}

// Of the five entries only "visible" and "odd" become records: the dot-named folder, the folder
// without a transcript and the plain file are skipped, while a transcript path that is a directory
// still yields a record with no steps.
TEST_F(TranscriptScannerTest, OnlyVisibleConversationDirectoriesWithATranscriptCount) {
    write("visible", step(1));
    write(".hidden", step(1));
    std::filesystem::create_directories(brain / "no-transcript" / ".system_generated" / "logs");
    std::ofstream(brain / "plain-file") << step(1);
    // A transcript that is a directory is examined but yields no steps.
    std::filesystem::create_directories(brain / "odd" / ".system_generated" / "logs" / "transcript.jsonl");

    const auto records = scanner.scanAll();
    ASSERT_EQ(records.size(), 2U);
    ASSERT_NE(find(records, "visible"), nullptr);
    EXPECT_EQ(find(records, "visible")->steps.size(), 1U);
    ASSERT_NE(find(records, "odd"), nullptr);
    EXPECT_TRUE(find(records, "odd")->steps.empty());
    EXPECT_EQ(scanner.cachedTranscriptCount(), 2U);
}

TEST_F(TranscriptScannerTest, UnfinishedLastLineIsCountedOnceWhenCompleted) {
    // The second line stops mid-key with no newline, so it must be held back rather than parsed as
    // a partial step.
    write("c", step(1) + R"({"step_index":2,"output_)");
    auto records = scanner.scanAll();
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{1}));
    // The completing bytes end in CRLF; step 2 parses with outputTokens 7, so the held-back
    // fragment and the appended text were joined into one line.
    append("c", "tokens\":7}\r\n" + step(3));
    records = scanner.scanAll();
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(records[0].steps[1].outputTokens, 7);
    // Once every line is complete, the stored offset equals the file size, so no byte is left
    // pending.
    EXPECT_EQ(scanner.cachedTranscript("c")->lastByteOffset, std::filesystem::file_size(transcriptOf("c")));
}

// There are six records but five opens, because the zero-byte transcript is never opened; the
// second scan must return equal records without opening any file.
TEST_F(TranscriptScannerTest, UnchangedRescanOpensNoFileAndReturnsEqualRecords) {
    for (int i = 0; i < 5; ++i) write("conversation-" + std::to_string(i), step(1) + step(2));
    write("empty", "");
    const auto first = scanner.scanAll();
    ASSERT_EQ(first.size(), 6U);
    const int opensAfterFirst = opener->opens;
    EXPECT_EQ(opensAfterFirst, 5);  // the empty transcript had nothing to read

    EXPECT_EQ(scanner.scanAll(), first);
    EXPECT_EQ(opener->opens, opensAfterFirst);
}

TEST_F(TranscriptScannerTest, OnlyAppendedBytesAreRead) {
    write("c", step(1) + step(2));
    scanner.scanAll();
    const uint64_t before = scanner.bytesRead();
    const std::string more = step(3);
    append("c", more);
    const auto records = scanner.scanAll();
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{1, 2, 3}));
    // The difference in bytesRead equals the appended line's length exactly, so reading resumes at
    // the stored offset and no earlier bytes are read again.
    EXPECT_EQ(scanner.bytesRead() - before, more.size());
}

TEST_F(TranscriptScannerTest, TruncatedTranscriptIsReadAgainFromTheStart) {
    // A USER_INPUT line sets the title from its USER_REQUEST section and the current model from
    // its "Model Selection ... to Zeta" text.
    write("c", R"({"type":"USER_INPUT","content":"<USER_REQUEST>Old title</USER_REQUEST>)"
               R"( Model Selection from A to Zeta"})"
               "\n" +
                   step(1) + step(2) + step(3));
    auto records = scanner.scanAll();
    EXPECT_EQ(records.at(0).title, "Old title");
    EXPECT_EQ(records.at(0).currentModel, "Zeta");
    // The new file is shorter than the consumed offset, so all earlier state is dropped, title and
    // model included. The title falls back to "会话 c" and both the record's model and the step's
    // model fall back to "Auto".
    write("c", step(9));  // shorter than what was consumed
    records = scanner.scanAll();
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{9}));
    EXPECT_EQ(records[0].title, "会话 c");
    EXPECT_EQ(records[0].currentModel, "Auto");
    EXPECT_EQ(records[0].steps[0].modelName.str(), "Auto");
}

// A replacement that is no shorter than the consumed offset cannot be told apart from growth, so
// step 1 stays and reading goes on from the old offset.
TEST_F(TranscriptScannerTest, LongerReplacementIsReadOnFromTheOldOffset) {
    const std::string first = step(1);
    write("c", first);
    scanner.scanAll();
    // Same length as the old content, then one more line: only the latter is new to the scanner.
    const std::string replacement = step(5);
    ASSERT_EQ(replacement.size(), first.size());
    write("c", replacement + step(6));
    const auto records = scanner.scanAll();
    // The result is {1, 6}: step 5 occupies bytes already consumed and is never seen.
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{1, 6}));
}

// Removing a folder removes its record and its cache entry, so when it comes back it is read from
// byte zero; steps 1 and 2 appear once each, not twice.
TEST_F(TranscriptScannerTest, DeletedConversationLeavesAndIsReadFromTheStartWhenItReturns) {
    write("gone", step(1) + step(2));
    write("kept", step(1));
    EXPECT_EQ(scanner.scanAll().size(), 2U);

    std::filesystem::remove_all(brain / "gone");
    auto records = scanner.scanAll();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].id, "kept");
    EXPECT_EQ(scanner.cachedTranscript("gone"), nullptr);

    write("gone", step(1) + step(2));
    records = scanner.scanAll();
    ASSERT_NE(find(records, "gone"), nullptr);
    EXPECT_EQ(indicesOf(*find(records, "gone")), (std::vector<int64_t>{1, 2}));

    // A transcript that vanishes while its directory stays counts as gone too.
    std::filesystem::remove(transcriptOf("kept"));
    records = scanner.scanAll();
    EXPECT_EQ(find(records, "kept"), nullptr);
    EXPECT_EQ(scanner.cachedTranscript("kept"), nullptr);
}

// The fallback title is "会话 " plus the first six characters of the id, counted as characters and
// not bytes. "abcdef" is cut from "abcdefgh-1234", "ab" is kept whole, and the CJK name keeps six
// ideographs.
TEST_F(TranscriptScannerTest, FallbackTitleAndIdsFromDirectoryNames) {
    write("abcdefgh-1234", step(1));
    write("ab", step(1));
    write("会话记录一二三四", step(1));
    write(
        "bad\xff"
        "name",
        step(1));  // not UTF-8
    const auto records = scanner.scanAll();
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(find(records, "abcdefgh-1234")->title, "会话 abcdef");
    EXPECT_EQ(find(records, "ab")->title, "会话 ab");
    EXPECT_EQ(find(records, "会话记录一二三四")->title, "会话 会话记录一二");
    // The record id replaces the invalid byte with U+FFFD, which then counts as one of the six
    // title characters: b, a, d, U+FFFD, n, a.
    const ConversationRecord* bad = find(records, "bad\uFFFDname");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->title, "会话 bad\uFFFDna");
    // The cache is keyed by the raw directory name, not by the repaired id.
    EXPECT_NE(scanner.cachedTranscript("bad\xff"
                                       "name"),
              nullptr);
}

// lastModifiedAt is the later of the file's mtime and the last step's created_at. With the file
// time 1738000000, the later step time wins for "late-step", the file time wins for "early-step",
// and the file time is used for a transcript holding only an empty object.
TEST_F(TranscriptScannerTest, LastModifiedIsTheLaterOfFileTimeAndLastStep) {
    const time_t fileTime = 1738000000;  // 2025-01-27
    write("late-step", step(1, 1, R"(,"created_at":"2025-02-01T00:00:00Z")"));
    write("early-step", step(1, 1, R"(,"created_at":"2025-01-01T00:00:00Z")"));
    write("no-steps", "{}\n");
    for (const char* id : {"late-step", "early-step", "no-steps"}) setModified(id, fileTime);
    const auto records = scanner.scanAll();
    EXPECT_EQ(find(records, "late-step")->lastModifiedAt, *parseIso8601("2025-02-01T00:00:00Z"));
    EXPECT_EQ(find(records, "early-step")->lastModifiedAt, Instant::fromUnixSeconds(fileTime));
    EXPECT_EQ(find(records, "no-steps")->lastModifiedAt, Instant::fromUnixSeconds(fileTime));
}

// tmpfs keeps a modification time in year 10000; the record and its steps must stay writable.
TEST(TranscriptScannerTimeTest, FileAndLineTimesOutsideTheWritableYearsStayWritable) {
    // mkdtemp replaces the X's in place, so `pattern` becomes the created directory's path; the
    // test skips when /dev/shm is absent.
    std::string pattern = "/dev/shm/halvorn-test-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(pattern.data())) GTEST_SKIP() << "no /dev/shm";
    const std::filesystem::path root = pattern;
    const auto transcript = root / "far" / ".system_generated" / "logs" / "transcript.jsonl";
    std::filesystem::create_directories(transcript.parent_path());
    std::ofstream(transcript) << R"({"step_index":1,"output_tokens":5,"created_at":"9999-12-31T23:59:59-23:59"})"
                              << "\n"
                              << R"({"step_index":2,"output_tokens":5})"
                              << "\n";
    // One day past the value the name calls year 10000, so the mtime is certainly beyond the
    // writable range.
    const time_t year10000 = 253402300800 + 86400;
    const timespec times[2] = {{year10000, 0}, {year10000, 0}};
    // The array sets both access and modification times; `kept` is true only if the filesystem
    // stores the exact seconds back.
    const bool stamped = ::utimensat(AT_FDCWD, transcript.c_str(), times, 0) == 0;
    struct stat info {};
    const bool kept = stamped && ::stat(transcript.c_str(), &info) == 0 && info.st_mtim.tv_sec == year10000;

    TranscriptScanner scanner(root);
    const auto records = scanner.scanAll();
    // The temporary directory is removed before any skip or assertion, so it is cleaned up on
    // every path.
    std::filesystem::remove_all(root);
    if (!kept) GTEST_SKIP() << "/dev/shm does not keep times past year 9999";
    ASSERT_EQ(records.size(), 1U);
    // Both the record and its steps clamp to latestWritableUnixSeconds. Step 1's created_at, with
    // its -23:59 offset, also falls outside the writable range, so it takes the clamped file time,
    // and step 2 has no created_at at all.
    const Instant end = Instant::fromUnixSeconds(latestWritableUnixSeconds);
    EXPECT_EQ(records[0].lastModifiedAt, end);
    ASSERT_EQ(records[0].steps.size(), 2U);
    EXPECT_EQ(records[0].steps[0].timestamp, end) << "an unwritable line time falls back to the file time";
    EXPECT_EQ(records[0].steps[1].timestamp, end);
}

// When the open is refused, the record is bare: its title comes from the first six characters of
// the id ("locked"), its model is "Auto", it keeps the file time and has no steps. Because the
// offset stays 0, the next scan reads the whole file.
TEST_F(TranscriptScannerTest, UnopenableTranscriptGivesABareRecordAndIsRetried) {
    write("locked-1", step(1) + R"({"type":"USER_INPUT","content":"<USER_REQUEST>Hi</USER_REQUEST>"})"
                                "\n");
    setModified("locked-1", 1738000000);
    opener->refuse = true;
    auto records = scanner.scanAll();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0],
              (ConversationRecord{"locked-1", "会话 locked", "Auto", Instant::fromUnixSeconds(1738000000), {}}));
    EXPECT_EQ(scanner.cachedTranscript("locked-1")->lastByteOffset, 0U);

    opener->refuse = false;
    records = scanner.scanAll();
    EXPECT_EQ(records[0].title, "Hi");
    EXPECT_EQ(indicesOf(records[0]), (std::vector<int64_t>{1}));
}

// Lines without step_index get synthetic indices counting down from -1000001, and the counter
// carries into the next scan (-1000003). Step 4 is withheld while RUNNING, then kept once with 44
// tokens from its DONE line, and its later 55-token line does not replace it.
TEST_F(TranscriptScannerTest, StepStateCarriesAcrossScans) {
    write("c", R"({"output_tokens":1})"
               "\n"
               R"({"output_tokens":2})"
               "\n" +
                   step(4, 1, R"(,"status":"RUNNING")"));
    auto records = scanner.scanAll();
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{-1000001, -1000002}));
    append("c", R"({"output_tokens":3})"
                "\n" +
                    step(4, 44, R"(,"status":"DONE")") + step(4, 55));
    records = scanner.scanAll();
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{-1000001, -1000002, -1000003, 4}));
    EXPECT_EQ(records[0].steps[3].outputTokens, 44);
}

// Touching the file changes its mtime but not its size, so no steps are added, yet lastModifiedAt
// moves to the newer file time, which is later than the step's created_at.
TEST_F(TranscriptScannerTest, TouchedButUnchangedTranscriptAddsNothing) {
    write("c", step(1, 1, R"(,"created_at":"2025-01-01T00:00:00Z")"));
    scanner.scanAll();
    setModified("c", 1738000000);
    const auto records = scanner.scanAll();
    EXPECT_EQ(indicesOf(records.at(0)), (std::vector<int64_t>{1}));
    EXPECT_EQ(records[0].lastModifiedAt, Instant::fromUnixSeconds(1738000000));
}

// If a FIFO were opened for reading it would block this test; both conversations must still be
// listed.
TEST_F(TranscriptScannerTest, FifoInPlaceOfATranscriptDoesNotBlock) {
    std::filesystem::create_directories(transcriptOf("fifo").parent_path());
    ASSERT_EQ(::mkfifo(transcriptOf("fifo").c_str(), 0600), 0);
    write("normal", step(1));
    const auto records = scanner.scanAll();
    EXPECT_EQ(records.size(), 2U);
}

// With seed 99 and ids drawn from 0 to 59 while only 40 exist at first, changes hit both existing
// and missing folders. After each of the 12 rounds, sorted ids and step indices must match a fresh
// scanner, and the cache size must equal the record count.
TEST_F(TranscriptScannerTest, RescansFollowConversationsComingAndGoing) {
    // Each round removes, adds and grows a few conversations; a long-lived scanner must always
    // agree with a fresh one.
    for (int i = 0; i < 40; ++i) write("c" + std::to_string(i), step(1));
    std::mt19937 random(99);
    for (int round = 0; round < 12; ++round) {
        for (int change = 0; change < 4; ++change) {
            const std::string id = "c" + std::to_string(random() % 60);
            switch (random() % 3) {
                case 0: std::filesystem::remove_all(brain / id); break;
                case 1: write(id, step(1)); break;
                default: append(id, step(2 + round)); break;
            }
        }
        auto kept = scanner.scanAll();
        auto fresh = TranscriptScanner(brain).scanAll();
        const auto byId = [](const ConversationRecord& a, const ConversationRecord& b) { return a.id < b.id; };
        std::sort(kept.begin(), kept.end(), byId);
        std::sort(fresh.begin(), fresh.end(), byId);
        ASSERT_EQ(kept.size(), fresh.size()) << round;
        for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(indicesOf(kept[i]), indicesOf(fresh[i])) << kept[i].id;
        EXPECT_EQ(scanner.cachedTranscriptCount(), kept.size());
    }
}

TEST_F(TranscriptScannerTest, StepsShareModelNamesAcrossConversations) {
    write("a", step(1));
    write("b", step(1));
    const auto records = scanner.scanAll();
    ASSERT_EQ(records.size(), 2U);
    // Equal model names in different conversations are expected to point at the same text storage.
    EXPECT_TRUE(records[0].steps[0].modelName.sharesTextWith(records[1].steps[0].modelName));
}

TEST_F(TranscriptScannerTest, RecordsShareTheCachedStepsAndKeepThemWhenTheTranscriptGrows) {
    write("a", step(1) + step(2));
    const auto first = scanner.scanAll();
    const auto unchanged = scanner.scanAll();
    ASSERT_EQ(unchanged.size(), 1U);
    // An unchanged rescan hands out the same step storage as the earlier result and as the cache.
    EXPECT_TRUE(unchanged[0].steps.sharesStorageWith(first[0].steps));
    EXPECT_TRUE(unchanged[0].steps.sharesStorageWith(scanner.cachedTranscript("a")->steps));
    EXPECT_TRUE(unchanged[0].id.sharesTextWith(first[0].id));

    append("a", step(3));
    const auto grown = scanner.scanAll();
    // After the append, records handed out earlier still show two steps, so growth must not change
    // storage that is already shared.
    EXPECT_EQ(indicesOf(first[0]), (std::vector<int64_t>{1, 2}));  // handed out earlier: unchanged
    EXPECT_EQ(indicesOf(grown.at(0)), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(first, unchanged);
}

TEST(TranscriptScannerDefaultsTest, DataDirectoryFollowsHome) {
    // HOME is saved and restored, or unset again if it was absent, so later tests see the original
    // environment.
    const char* saved = std::getenv("HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("HOME", "/home/someone", 1);
    // The default data directory is built from HOME at each call, not once at start-up.
    EXPECT_EQ(TranscriptScanner::defaultBrainDirectoryURL(), "/home/someone/.gemini/morvanta/brain");
    ::setenv("HOME", "/elsewhere", 1);
    EXPECT_EQ(TranscriptScanner::defaultBrainDirectoryURL(), "/elsewhere/.gemini/morvanta/brain");
    if (saved)
        ::setenv("HOME", previous.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
}  // namespace halvorn
