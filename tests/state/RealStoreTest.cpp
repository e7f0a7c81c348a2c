#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QSignalSpy>
#include <QTest>

#include "AppStateStore.h"
#include "StoreHarness.h"
#include "TemporaryDirectory.h"
#include "json/SettingsDocument.h"
#include "qt/FileSystemDirectoryWatcher.h"
#include "resources/ProcHostStatistics.h"
#include "resources/SystemResourceMonitor.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn {
namespace {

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
        parts.sample = [monitor] { return monitor->sample(); };
        parts.scanExecutor = SerialExecutor::makeThreadExecutor();
        parts.sampleExecutor = SerialExecutor::makeThreadExecutor();
        parts.scheduler = Scheduler::makeEventLoopScheduler();
        parts.directoryWatcher = std::make_unique<FileSystemDirectoryWatcher>();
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
    testing::StoreHarness harness;
    AppStateStore* store = nullptr;
};

TEST_F(RealStoreTest, AppendedStepIsPublishedWithinTwoLoopPasses) {
    append("c1", step(1));
    ASSERT_NO_FATAL_FAILURE(makeStore(1));
    ASSERT_NO_FATAL_FAILURE(startAndAwaitFirstSnapshot());
    ASSERT_EQ(store->snapshot().totals5h.stepCount, 1);

    // Growth deep inside a conversation does not touch the data directory, so only the loop's
    // periodic scan can find it.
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

}  // namespace
}  // namespace halvorn
