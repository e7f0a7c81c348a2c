/*
 * Checks FileSystemDirectoryWatcher against a real temporary directory. A watch reports each
 * creation, rename and removal of an entry through its callback, and reports nothing once the
 * handle it returned is reset. The callback only counts calls; each step waits for the count to
 * rise, then zeroes it so the next step is judged on its own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QCoreApplication>
#include <QTest>

#include "WaitUntil.h"

#include "TemporaryDirectory.h"
#include "qt/FileSystemDirectoryWatcher.h"

namespace halvorn {
namespace {

TEST(FileSystemDirectoryWatcherTest, ReportsEntriesAddedRemovedAndRenamed) {
    testing::TemporaryDirectory dir;
    FileSystemDirectoryWatcher watcher;
    int events = 0;
    auto watch = watcher.watch(dir.path(), [&] { ++events; });
    ASSERT_TRUE(watch);

    std::filesystem::create_directory(dir.path() / "conversation-1");
    EXPECT_TRUE(testing::waitUntil([&] { return events > 0; }));
    events = 0;
    std::filesystem::rename(dir.path() / "conversation-1", dir.path() / "conversation-2");
    EXPECT_TRUE(testing::waitUntil([&] { return events > 0; }));
    events = 0;
    std::filesystem::remove(dir.path() / "conversation-2");
    EXPECT_TRUE(testing::waitUntil([&] { return events > 0; }));

    watch.reset();
    events = 0;
    std::filesystem::create_directory(dir.path() / "after");
    // Runs the event loop for 200 ms, so any late notification has time to arrive before the count
    // is checked.
    QTest::qWait(200);
    EXPECT_EQ(events, 0) << "a dropped watch reports nothing";
}

TEST(FileSystemDirectoryWatcherTest, MissingDirectoryGivesNoWatch) {
    testing::TemporaryDirectory dir;
    FileSystemDirectoryWatcher watcher;
    EXPECT_FALSE(watcher.watch(dir.path() / "missing", [] {}));
    std::ofstream(dir.path() / "file") << "x";
    // A regular file gives no watch, just like a missing path.
    EXPECT_FALSE(watcher.watch(dir.path() / "file", [] {}));
}

}  // namespace
}  // namespace halvorn
