/*
 * Checks InstanceClaim, which uses a folder holding instance.lock and instance.socket to decide
 * whether a launch becomes primary, hands off to a running instance, or fails. A primary claim
 * listens on the socket, and each later claim that reaches it triggers the first one's onReopen.
 * The tests cover repeated hand-offs, a leftover socket with no listener, a lock holder that does
 * not listen, and an empty folder path.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <QCoreApplication>
#include <QLocalSocket>

#include "InstanceClaim.h"
#include "TemporaryDirectory.h"

namespace halvorn {
namespace {

using Outcome = InstanceClaim::Outcome;

// Claims from another thread, as a second launch would, while this thread serves the first.
Outcome claimMeanwhile(const std::filesystem::path& folder, std::chrono::milliseconds limit) {
    // The second claim runs on its own thread because the first instance answers through this
    // thread's event loop; waiting in join alone would leave it unanswered.
    std::atomic<bool> finished = false;
    Outcome outcome = Outcome::failed;
    std::thread second([&] {
        InstanceClaim claim(folder);
        outcome = claim.claim(limit);
        finished = true;
    });
    while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.join();
    QCoreApplication::processEvents();
    return outcome;
}

// True when a client connects within one second, that is, when something listens on the socket.
bool connectable(const std::filesystem::path& socket) {
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(socket.string()));
    return probe.waitForConnected(1000);
}

TEST(InstanceClaimTest, ASecondClaimHandsReopenToTheFirst) {
    testing::TemporaryDirectory folder;
    InstanceClaim first(folder.path() / "halvorn");
    int reopens = 0;
    first.onReopen = [&reopens] { ++reopens; };
    ASSERT_EQ(first.claim(), Outcome::primary);
    EXPECT_EQ(claimMeanwhile(folder.path() / "halvorn", std::chrono::seconds(10)), Outcome::handedOff);
    EXPECT_EQ(reopens, 1);
    // The first instance's socket is still there and still answers.
    EXPECT_TRUE(connectable(first.socketFile()));
    // A second hand-off shows the server keeps listening after it has served one.
    EXPECT_EQ(claimMeanwhile(folder.path() / "halvorn", std::chrono::seconds(10)), Outcome::handedOff);
    EXPECT_EQ(reopens, 2);
}

TEST(InstanceClaimTest, ASocketLeftByAnEndedInstanceIsReplaced) {
    testing::TemporaryDirectory folder;
    const auto dir = folder.path() / "halvorn";
    std::filesystem::create_directory(dir);
    // A bound socket whose owner is gone: nothing listens on it any more.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (dir / "instance.socket").string();
        // Copies at most one byte less than sun_path, and the zeroed address keeps that last byte
        // as the terminator.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // bind creates the socket file; closing it without listen leaves the file behind with
        // nobody to accept connections.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    InstanceClaim claim(dir);
    ASSERT_EQ(claim.claim(), Outcome::primary);
    EXPECT_TRUE(connectable(claim.socketFile()));
}

TEST(InstanceClaimTest, AHolderThatNeverAnswersIsNotReplaced) {
    testing::TemporaryDirectory folder;
    const auto dir = folder.path() / "halvorn";
    std::filesystem::create_directory(dir);
    // Another process holds the lock but is not listening (yet); its files must stay.
    const int lock = ::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes the test fail at once if the lock cannot be taken, rather than wait for it.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const auto marker = dir / "instance.socket";
    {
        // A plain file, not a socket, placed where the socket would be.
        std::FILE* f = std::fopen(marker.c_str(), "w");
        std::fclose(f);
    }
    InstanceClaim claim(dir);
    // The lock is held elsewhere and nothing answers within 300 ms, so the claim gives up without
    // removing the holder's files.
    EXPECT_EQ(claim.claim(std::chrono::milliseconds(300)), Outcome::failed);
    EXPECT_TRUE(std::filesystem::exists(marker));
    ::close(lock);
}

TEST(InstanceClaimTest, NoPrivateFolderStillRuns) {
    // An empty path means there is no private folder; the claim is still primary.
    InstanceClaim claim({});
    EXPECT_EQ(claim.claim(), Outcome::primary);
}

}  // namespace
}  // namespace halvorn
