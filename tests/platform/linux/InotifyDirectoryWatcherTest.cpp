/*
 * Tests InotifyDirectoryWatcher over a data directory whose folders are conversations, each with a
 * transcript at .system_generated/logs/transcript.jsonl. Changes reach the callback as a listing
 * change for the directory's own entries, a transcript change naming one conversation, or a missed
 * change when events were lost or could not be watched. The fixture builds that layout in a
 * temporary folder, records every change in heard, and awaitAndForget clears heard after each wait
 * so one step's events cannot satisfy the next. Cases cover folders made late, moved in or
 * renamed, holding and releasing delivery, a cap on watches, kernel queue overflow and removal of
 * the data directory.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <QCoreApplication>
#include <QTest>

#include "TemporaryDirectory.h"
#include "WaitUntil.h"
#include "linux/InotifyDirectoryWatcher.h"

namespace halvorn {
namespace {

using Kind = DirectoryChange::Kind;
using Coverage = DirectoryWatch::Coverage;

// A data directory in a temporary folder, its watch, and what the watch has reported.
class InotifyWatcherTest : public ::testing::Test {
protected:
    // The watcher object is destroyed on return, yet the returned watch keeps reporting. A number
    // passed in caps how many watches may be used. The ASSERT_TRUE only returns from this helper,
    // so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void startWatch(std::optional<size_t> maxWatches = std::nullopt) {
        InotifyDirectoryWatcher watcher(maxWatches);
        watch = watcher.watch(dir.path(), [this](const DirectoryChange& change) { heard.push_back(change); });
        ASSERT_TRUE(watch);
    }

    std::filesystem::path logs(const std::string& conversation) const {
        return dir.path() / conversation / ".system_generated" / "logs";
    }
    std::filesystem::path transcript(const std::string& conversation) const {
        return logs(conversation) / "transcript.jsonl";
    }
    // Creates the folder chain first, so the first append can also be a conversation's first
    // appearance; each call opens the file, appends and closes it.
    void append(const std::string& conversation, const std::string& text) {
        std::filesystem::create_directories(logs(conversation));
        std::ofstream(transcript(conversation), std::ios::binary | std::ios::app) << text;
    }

    bool heardOf(const DirectoryChange& change) const {
        return std::find(heard.begin(), heard.end(), change) != heard.end();
    }
    // Waits for `change`, then starts listening afresh.
    bool awaitAndForget(const DirectoryChange& change) {
        // heard is cleared even when the wait times out, so a missed change cannot leak into the
        // next step.
        const bool found = testing::waitUntil([&] { return heardOf(change); });
        heard.clear();
        return found;
    }
    static DirectoryChange transcriptOf(const std::string& conversation) {
        return DirectoryChange{Kind::transcript, conversation};
    }

    testing::TemporaryDirectory dir;
    std::unique_ptr<DirectoryWatch> watch;
    std::vector<DirectoryChange> heard;
};

TEST_F(InotifyWatcherTest, ReportsConversationsAddedRemovedAndRenamed) {
    ASSERT_NO_FATAL_FAILURE(startWatch());
    EXPECT_EQ(watch->coverage(), Coverage::everyTranscript);
    // A listing change carries an empty name: it says the top level changed, not which entry.
    const DirectoryChange listing{Kind::listing, {}};

    std::filesystem::create_directory(dir.path() / "conversation-1");
    EXPECT_TRUE(awaitAndForget(listing));
    std::filesystem::rename(dir.path() / "conversation-1", dir.path() / "conversation-2");
    EXPECT_TRUE(awaitAndForget(listing));
    std::filesystem::remove(dir.path() / "conversation-2");
    EXPECT_TRUE(awaitAndForget(listing));
    // Names beginning with a dot are not conversations and must produce no change.
    std::filesystem::create_directory(dir.path() / ".hidden");
    std::ofstream(dir.path() / ".hidden-file") << "x";
    // Negative checks give pending events 200 ms to arrive before concluding that nothing was
    // reported.
    QTest::qWait(200);
    EXPECT_TRUE(heard.empty()) << "hidden entries are not conversations";

    // Destroying the watch stops delivery, even for events already possible in the kernel queue.
    watch.reset();
    std::filesystem::create_directory(dir.path() / "after");
    QTest::qWait(200);
    EXPECT_TRUE(heard.empty()) << "a dropped watch reports nothing";
}

TEST_F(InotifyWatcherTest, MissingDirectoryGivesNoWatch) {
    InotifyDirectoryWatcher watcher;
    // Both a missing path and a regular file yield a null watch.
    EXPECT_FALSE(watcher.watch(dir.path() / "missing", [](const DirectoryChange&) {}));
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_FALSE(watcher.watch(dir.path() / "file", [](const DirectoryChange&) {}));
}

TEST_F(InotifyWatcherTest, ReportsEveryKindOfChangeToATranscript) {
    // Transcripts already exist before the watch starts, so the watch must pick them up while
    // starting, not through creation events.
    append("c1", "line 1\n");
    append("c2", "other\n");
    ASSERT_NO_FATAL_FAILURE(startWatch());

    append("c1", "line 2\n");
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1"))) << "append";
    ::truncate(transcript("c1").c_str(), 3);
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1"))) << "truncation";
    std::ofstream(logs("c1") / "next.tmp") << "replacement\n";
    std::filesystem::rename(logs("c1") / "next.tmp", transcript("c1"));
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1"))) << "replacement by rename";
    // Changing only the modification time still counts as a transcript change.
    std::filesystem::last_write_time(transcript("c1"), std::filesystem::file_time_type::clock::now());
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1"))) << "a new modification time only";
    std::filesystem::remove(transcript("c1"));
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1"))) << "removal";
    // Removing the whole .system_generated folder must be reported, and the append below recreates
    // it and must be followed again.
    std::filesystem::remove_all(dir.path() / "c1" / ".system_generated");
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1"))) << "its folder removed";
    append("c1", "back\n");
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1"))) << "followed again once its folders are back";

    // Another file in the same logs folder does not count as the transcript.
    std::ofstream(logs("c2") / "notes.txt") << "x";
    QTest::qWait(200);
    EXPECT_FALSE(heardOf(transcriptOf("c2"))) << "other files of the folder are not the transcript";
    EXPECT_EQ(watch->coverage(), Coverage::everyTranscript);
}

TEST_F(InotifyWatcherTest, AHeldWatchHandsOverWhatWaitedWhenReleased) {
    append("c1", "line 1\n");
    ASSERT_NO_FATAL_FAILURE(startWatch());
    // While held, changes are kept instead of delivered.
    watch->hold();
    append("c1", "line 2\n");
    append("c1", "line 3\n");
    std::filesystem::create_directory(dir.path() / "c2");
    QTest::qWait(200);
    EXPECT_TRUE(heard.empty()) << "nothing is delivered while held";
    watch->release();
    // release delivers synchronously, before it returns: the two appends merge into one transcript
    // change, followed by the listing change for c2.
    EXPECT_EQ(heard, (std::vector<DirectoryChange>{transcriptOf("c1"), DirectoryChange{Kind::listing, {}}}))
        << "delivered from inside the release, a run of writes as one change";
    heard.clear();
    append("c2", "first\n");
    EXPECT_TRUE(awaitAndForget(transcriptOf("c2"))) << "delivery goes on, and the new folder is followed";
    watch->release();  // not held: nothing to hand over
    EXPECT_TRUE(heard.empty());

    watch->hold();
    append("c1", "line 4\n");
    // takeHeld delivers what was kept inside the call but leaves the watch held.
    watch->takeHeld();
    EXPECT_EQ(heard, std::vector<DirectoryChange>{transcriptOf("c1")}) << "taken from inside the call";
    heard.clear();
    append("c2", "second\n");
    QTest::qWait(200);
    EXPECT_TRUE(heard.empty()) << "still held after the take";
    // Only what arrived after the take is delivered now.
    watch->release();
    EXPECT_EQ(heard, std::vector<DirectoryChange>{transcriptOf("c2")});
}

TEST_F(InotifyWatcherTest, FollowsANewConversationDownToItsTranscript) {
    ASSERT_NO_FATAL_FAILURE(startWatch());
    // Made one folder at a time, as a client might, with time between for each watch to move down.
    std::filesystem::create_directory(dir.path() / "slow");
    EXPECT_TRUE(awaitAndForget(DirectoryChange{Kind::listing, {}}));
    std::filesystem::create_directory(dir.path() / "slow" / ".system_generated");
    // The pause lets the watch move down to each new level before the next one is made.
    QTest::qWait(100);
    std::filesystem::create_directory(logs("slow"));
    QTest::qWait(100);
    std::ofstream(transcript("slow")) << "first\n";
    EXPECT_TRUE(awaitAndForget(transcriptOf("slow")));
    append("slow", "second\n");
    EXPECT_TRUE(awaitAndForget(transcriptOf("slow")));

    // Made elsewhere, whole, and moved in: what is in it was written before any watch existed.
    testing::TemporaryDirectory elsewhere;
    std::filesystem::create_directories(elsewhere.path() / "moved" / ".system_generated" / "logs");
    std::ofstream(elsewhere.path() / "moved" / ".system_generated" / "logs" / "transcript.jsonl") << "x\n";
    // The whole tree arrives at once, so the watch must scan it and report the transcript that was
    // written before any watch existed.
    std::filesystem::rename(elsewhere.path() / "moved", dir.path() / "moved");
    EXPECT_TRUE(awaitAndForget(transcriptOf("moved")));
    append("moved", "more\n");
    EXPECT_TRUE(awaitAndForget(transcriptOf("moved")));

    // Renamed: followed under its new name only.
    std::filesystem::rename(dir.path() / "moved", dir.path() / "renamed");
    // After the rename the conversation is reported under its new name, and the check below
    // confirms the old name is never heard.
    EXPECT_TRUE(awaitAndForget(transcriptOf("renamed")));
    append("renamed", "more\n");
    EXPECT_TRUE(testing::waitUntil([&] { return heardOf(transcriptOf("renamed")); }));
    EXPECT_FALSE(heardOf(transcriptOf("moved")));
}

TEST_F(InotifyWatcherTest, WatchLimitGivesBackTheConversationWatchesAndSaysSoOnce) {
    append("c1", "x\n");
    append("c2", "x\n");
    // The data directory and two conversations fit; a third does not.
    ASSERT_NO_FATAL_FAILURE(startWatch(3));
    EXPECT_EQ(watch->coverage(), Coverage::everyTranscript);
    append("c1", "y\n");
    EXPECT_TRUE(awaitAndForget(transcriptOf("c1")));

    append("c3", "x\n");
    // c3 needs a watch beyond the cap: one missed change is reported and coverage drops.
    EXPECT_TRUE(awaitAndForget(DirectoryChange{Kind::missed, {}}));
    EXPECT_EQ(watch->coverage(), Coverage::watchLimitReached);

    // After the cap, c1's append is not reported, while creating c4 still changes the top level
    // and gives a listing.
    append("c1", "z\n");
    append("c4", "x\n");
    EXPECT_TRUE(testing::waitUntil([&] {
        return heardOf(DirectoryChange{Kind::listing, {}});
    })) << "the data directory's own entries are still reported";
    QTest::qWait(200);
    EXPECT_FALSE(heardOf(transcriptOf("c1"))) << "the conversation watches were given back";
    EXPECT_FALSE(heardOf(DirectoryChange{Kind::missed, {}})) << "said once";
    EXPECT_EQ(watch->coverage(), Coverage::watchLimitReached);

    // Too small for the conversations already there: known before the first event.
    InotifyDirectoryWatcher small(2);
    const auto tooSmall = small.watch(dir.path(), [](const DirectoryChange&) {});
    ASSERT_TRUE(tooSmall);
    EXPECT_EQ(tooSmall->coverage(), Coverage::watchLimitReached);
}

TEST_F(InotifyWatcherTest, LostEventsAreReportedAsMissedAndNewFoldersFollowedAfterwards) {
    append("a", "x\n");
    append("b", "x\n");
    ASSERT_NO_FATAL_FAILURE(startWatch());
    // The kernel's queue size, read so the flood below is just large enough to overflow it.
    int queueLimit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queueLimit;
    // Alternating writes are never merged into one event, and no event is read meanwhile: the
    // kernel's queue overflows. A folder made in the flood is found all the same.
    const int a = ::open(transcript("a").c_str(), O_WRONLY | O_APPEND);
    const int b = ::open(transcript("b").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // With 16384, i runs from 0 to 8200, giving 16402 writes, 18 more events than the queue holds.
    for (int i = 0; i <= queueLimit / 2 + 8; ++i) {
        ASSERT_EQ(::write(a, "\n", 1), 1);
        ASSERT_EQ(::write(b, "\n", 1), 1);
    }
    // late is created while the queue is still unread, so its creation event may itself be lost.
    append("late", "x\n");
    ::close(a);
    ::close(b);
    EXPECT_TRUE(awaitAndForget(DirectoryChange{Kind::missed, {}}));
    EXPECT_EQ(watch->coverage(), Coverage::everyTranscript) << "lost events do not end the watch";
    // The append to late is reported, so after the loss the watcher rescans and follows folders it
    // never heard being created.
    append("late", "y\n");
    EXPECT_TRUE(awaitAndForget(transcriptOf("late")));
}

TEST_F(InotifyWatcherTest, DataDirectoryRemovedEndsTheFollowing) {
    append("c1", "x\n");
    ASSERT_NO_FATAL_FAILURE(startWatch());
    // Removing the watched directory itself reports missed and ends full coverage.
    std::filesystem::remove_all(dir.path());
    EXPECT_TRUE(testing::waitUntil([&] { return heardOf(DirectoryChange{Kind::missed, {}}); }));
    EXPECT_NE(watch->coverage(), Coverage::everyTranscript);
}

}  // namespace
}  // namespace halvorn
