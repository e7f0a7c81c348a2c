/*
 * Tests that the publisher writes a status document once the store has a quota snapshot, and again
 * on each new system sample. The write function and the clock are the test's own lambdas, and 77
 * is the pid written into each document. harness.finishWork and processEvents let the store's work
 * and its notifications complete before each check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>

#include "StatusStatePublisher.h"
#include "StoreHarness.h"
#include "json/StatusState.h"

namespace halvorn {
namespace {

TEST(StatusStatePublisherTest, WritesEachPublishedSnapshotAndSampleOnceASnapshotExists) {
    testing::StoreHarness harness;
    ConversationRecord record{"c1", "title", "Auto", harness.now - 60, {}};
    // This step's 1,000,000 tokens, 60 seconds old, are what actualTokens5h reports once the quota
    // is refreshed.
    record.steps.push_back({1, harness.now - 60, 1000000, 0, 0, "Auto"});
    harness.records = {record};
    AppStateStore& store = harness.build();
    std::vector<std::string> written;
    const StatusStatePublisher publisher(
        store,
        [&](std::string_view bytes) {
            written.emplace_back(bytes);
            return true;
        },
        [&] { return harness.now; }, 77);

    // A sample with no snapshot yet must write nothing.
    store.refreshSystemMetrics();
    harness.finishWork();
    QCoreApplication::processEvents();
    EXPECT_TRUE(written.empty()) << "a sample before any snapshot would pair with the empty one";

    store.refreshQuota();
    harness.finishWork();
    QCoreApplication::processEvents();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written.back().ends_with("}\n"));
    auto state = decodeStatusState(written.back());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->pid, 77);
    EXPECT_EQ(state->figures.actualTokens5h, 1000000);
    EXPECT_DOUBLE_EQ(state->figures.remainingRatio, store.snapshot().remainingRatio);
    EXPECT_EQ(state->figures.secondsUntilLimit, store.snapshot().secondsUntilLimit);
    EXPECT_TRUE(state->figures.secondsUntilLimit.has_value());
    // 0.25 is the CPU ratio of the harness's default sample. Replacing the sample with 0.5 and
    // refreshing must write a second document.
    EXPECT_EQ(state->figures.cpuUsageRatio, 0.25);

    harness.metrics = SystemMetrics::make(harness.now, 0.5, 1, 2);
    store.refreshSystemMetrics();
    harness.finishWork();
    QCoreApplication::processEvents();
    ASSERT_EQ(written.size(), 2u) << "every new sample";
    EXPECT_EQ(decodeStatusState(written.back())->figures.cpuUsageRatio, 0.5);
}

}  // namespace
}  // namespace halvorn
