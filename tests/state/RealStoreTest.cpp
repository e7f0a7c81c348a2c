#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>

#include <QSignalSpy>
#include <QTest>

#include "AppStateStore.h"
#include "StoreHarness.h"
#include "TemporaryDirectory.h"
#include "json/SettingsDocument.h"
#include "linux/InotifyDirectoryWatcher.h"
#include "quota/QuotaCalculator.h"
#include "resources/ProcHostStatistics.h"
#include "resources/SystemResourceMonitor.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn {
namespace {

// Passes on what a real watch reports, counting it, so a test knows its changes were heard.
class CountingWatcher final : public DirectoryWatcher {
public:
    explicit CountingWatcher(std::shared_ptr<int> heard) : heard_(std::move(heard)) {}
    std::unique_ptr<DirectoryWatch> watch(const std::filesystem::path& directory,
                                          std::function<void(const DirectoryChange&)> onChange) override {
        return real_.watch(directory, [heard = heard_, onChange = std::move(onChange)](const DirectoryChange& change) {
            ++*heard;
            onChange(change);
        });
    }

private:
    InotifyDirectoryWatcher real_;
    std::shared_ptr<int> heard_;
};

constexpr Instant kNoFolding{-std::numeric_limits<double>::infinity()};

// The store with the parts the program runs with (scanner, monitor, one-thread executors, event
// loop timers, inotify watch) over a data directory in a temporary folder. Only the desktop and
// the settings file are stand-ins. Waits are generous: the machine may be busy, and the rules
// under test are judged by the loop's own pass counter, not by the clock.
class RealStoreTest : public ::testing::Test {
protected:
    void makeStore(int64_t refreshSeconds) {
        std::filesystem::create_directories(brain);
        AppStateStoreParts& parts = harness.parts;
        parts.brainDirectory = brain;
        auto scanner = std::make_shared<TranscriptScanner>(brain);
        auto monitor = std::make_shared<SystemResourceMonitor>(makeProcHostStatistics());
        parts.scanAll = [this, scanner] {
            ++scans;
            return scanner->scanAll();
        };
        parts.scanChanged = [this, scanner](const TranscriptChanges& changes) {
            ++scans;
            return scanner->scanChanged(changes, kNoFolding);
        };
        parts.sample = [monitor] { return monitor->sample(); };
        parts.scanExecutor = SerialExecutor::makeThreadExecutor();
        parts.sampleExecutor = SerialExecutor::makeThreadExecutor();
        parts.scheduler = Scheduler::makeEventLoopScheduler();
        parts.directoryWatcher = std::make_unique<CountingWatcher>(changesHeard);
        parts.clock = Instant::now;
        harness.userDefaults->values[std::string(SettingsStore::settingsKey)] =
            encodeSettingsDocument(QuotaSettings{.resourceRefreshSeconds = refreshSeconds});
        store = &harness.build();
        ASSERT_EQ(store->settings().resourceRefreshSeconds, refreshSeconds);
    }

    // Starts monitoring and waits for the launch refresh to publish its first snapshot.
    void startAndAwaitFirstSnapshot() {
        store->startIfNeeded();
        ASSERT_TRUE(store->isMonitoringActive());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return store->lastUpdatedAt().has_value() && !store->isRefreshing(); }, 20000));
    }

    // A transcript line with a token count and no time: it is stamped with the file's
    // modification instant, so it always falls in the five-hour window.
    static std::string step(int index) {
        return R"({"step_index":)" + std::to_string(index) +
               R"(,"input_tokens":100,"output_tokens":50})"
               "\n";
    }

    void append(const std::string& conversation, const std::string& text) {
        const auto logs = brain / conversation / ".system_generated" / "logs";
        std::filesystem::create_directories(logs);
        std::ofstream(logs / "transcript.jsonl", std::ios::binary | std::ios::app) << text;
    }

    testing::TemporaryDirectory folder;
    std::filesystem::path brain = folder.path() / "brain";
    std::atomic<int> scans = 0;
    std::shared_ptr<int> changesHeard = std::make_shared<int>(0);
    testing::StoreHarness harness;
    AppStateStore* store = nullptr;
};

TEST_F(RealStoreTest, AppendedStepIsPublishedWithinTwoLoopPasses) {
    append("c1", step(1));
    ASSERT_NO_FATAL_FAILURE(makeStore(1));
    ASSERT_NO_FATAL_FAILURE(startAndAwaitFirstSnapshot());
    ASSERT_EQ(store->snapshot().totals5h.stepCount, 1);

    // Growth deep inside a conversation: the watch on its transcript folder finds it, and the
    // loop's pass would in any case.
    QSignalSpy published(store, &AppStateStore::snapshotChanged);
    const int64_t passesBefore = store->tickCounter();
    append("c1", step(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->snapshot().totals5h.stepCount == 2; }, 30000))
        << "passes since the append: " << store->tickCounter() - passesBefore;
    EXPECT_LE(store->tickCounter() - passesBefore, 2);
    EXPECT_GE(published.count(), 1);
    EXPECT_EQ(store->snapshot().totals5h.inputTokens + store->snapshot().totals5h.outputTokens, 300);
}

TEST_F(RealStoreTest, NewConversationDirectoryIsScannedThroughTheWatch) {
    append("c1", step(1));
    // At 15 s a pass the loop's first scan comes 30 s after the start: any scan before that is
    // the watch's.
    ASSERT_NO_FATAL_FAILURE(makeStore(15));
    ASSERT_NO_FATAL_FAILURE(startAndAwaitFirstSnapshot());
    ASSERT_EQ(store->snapshot().activeConversationCount5h, 1);
    const int scansBefore = scans;

    QSignalSpy published(store, &AppStateStore::snapshotChanged);
    append("c2", step(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->snapshot().activeConversationCount5h == 2; }, 20000));
    EXPECT_LT(store->tickCounter(), 2) << "the loop scanned: the watch was not what found it";
    EXPECT_GT(scans, scansBefore);
    EXPECT_GE(published.count(), 1);
    EXPECT_EQ(store->lastRecords().size(), 2u);
}

// Random file operations with a fixed seed against the running store and its real watch. After
// each group of operations has been heard and rescanned, the store's records must be those of a
// full scan by a second scanner that saw the same states of the files (a scanner run cold would
// read a longer replacement from its start, where the cache rules read on from the old offset),
// and its published figures those computed from them.
TEST_F(RealStoreTest, EveryRescanAfterRandomFileOperationsGivesWhatAFullScanGives) {
    std::mt19937 random(20261214);
    const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<std::string> names;
    std::map<std::string, std::string> unfinished;  // the rest of a line cut in two, per conversation
    int created = 0;
    int stepIndex = 0;
    const auto lines = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += R"({"step_index":)" + std::to_string(++stepIndex) + R"(,"input_tokens":)" +
                    std::to_string(1 + pick(500)) + R"(,"output_tokens":)" + std::to_string(1 + pick(90)) + "}\n";
        }
        return text;
    };
    const auto logsOf = [&](const std::string& name) { return brain / name / ".system_generated" / "logs"; };
    const auto replace = [&](const std::string& name, const std::string& text) {
        std::ofstream(logsOf(name) / "next.tmp", std::ios::binary) << text;
        std::filesystem::rename(logsOf(name) / "next.tmp", logsOf(name) / "transcript.jsonl");
    };
    for (; created < 12; ++created) {
        names.push_back("c" + std::to_string(created));
        append(names.back(), lines(1 + static_cast<int>(pick(4))));
    }
    ASSERT_NO_FATAL_FAILURE(makeStore(3));
    ASSERT_NO_FATAL_FAILURE(startAndAwaitFirstSnapshot());
    TranscriptScanner reference(brain);
    ASSERT_EQ(store->lastRecords(), reference.scanAll());

    std::map<std::string, int> done;
    for (int group = 0; group < 80; ++group) {
        const int heardBefore = *changesHeard;
        for (int op = 0; op < 3; ++op) {
            const int kind = static_cast<int>(pick(names.empty() ? 1 : 9));
            const std::string name = names.empty() ? std::string() : names[pick(names.size())];
            const auto transcript = logsOf(name) / "transcript.jsonl";
            std::error_code ignored;
            uintmax_t size = name.empty() ? 0 : std::filesystem::file_size(transcript, ignored);
            if (ignored) size = 0;  // no transcript at the moment
            switch (names.empty() ? 7 : kind) {
                case 0:
                case 1: {  // an append, often cut mid-line, the rest coming with the next one
                    std::string text = unfinished[name] + lines(1 + static_cast<int>(pick(3)));
                    const size_t cut = pick(2) == 0 ? text.size() : pick(text.size());
                    unfinished[name] = text.substr(cut);
                    append(name, text.substr(0, cut));
                    ++done["append"];
                    break;
                }
                case 2:  // truncated somewhere, perhaps mid-line
                    if (size > 0) ::truncate(transcript.c_str(), static_cast<off_t>(pick(size)));
                    unfinished[name].clear();
                    ++done["truncate"];
                    break;
                case 3:
                    replace(name, lines(1));
                    unfinished[name].clear();
                    ++done["shorter replacement"];
                    break;
                case 4: {  // just longer than what was there
                    std::string text;
                    while (text.size() <= size) text += lines(1);
                    replace(name, text);
                    unfinished[name].clear();
                    ++done["longer replacement"];
                    break;
                }
                case 5:
                    std::filesystem::remove_all(brain / name);
                    std::erase(names, name);
                    ++done["deletion"];
                    break;
                case 6: {
                    const std::string renamed = "r" + std::to_string(created++);
                    std::filesystem::rename(brain / name, brain / renamed);
                    std::replace(names.begin(), names.end(), name, renamed);
                    ++done["rename"];
                    break;
                }
                case 7:
                    names.push_back("n" + std::to_string(created++));
                    append(names.back(), lines(1 + static_cast<int>(pick(3))));
                    ++done["new conversation"];
                    break;
                default:
                    std::filesystem::remove(transcript, ignored);
                    ++done["transcript removed"];
                    break;
            }
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return *changesHeard > heardBefore && !store->isRefreshing() && !store->isRescanPending(); }, 30000))
            << "group " << group;
        const auto expected = reference.scanAll();
        ASSERT_EQ(store->lastRecords(), expected) << "group " << group;
        const QuotaSnapshot computed = QuotaCalculator::computeSnapshot(expected, store->settings(), Instant::now());
        EXPECT_EQ(store->snapshot().totals5h, computed.totals5h) << "group " << group;
        EXPECT_EQ(store->snapshot().totals7d, computed.totals7d) << "group " << group;
    }
    for (const auto& [kind, count] : done) EXPECT_GT(count, 5) << kind;
    EXPECT_EQ(store->settings().resourceRefreshSeconds, 3);
}

}  // namespace
}  // namespace halvorn
