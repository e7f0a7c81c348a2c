/*
 * Exercises StateFile, a private state document inside a folder, together with the
 * runtime-directory lookup, the lock probe and the event watcher that sits over the same file.
 * Each fixture owns a fresh temporary directory, so the folder "halvorn" inside it starts out
 * absent and the first StateFile write or StateFileEvents::open has to create it. The StateFile
 * tests check the modes, replacement without leftovers, refusal of planted links and non-private
 * folders, and whole reads while another thread writes. StateFileEventsTest hands the watcher the
 * write end of a pipe as its output. Each test there triggers one change from another thread after
 * a short delay, so that wait() has already begun when it happens.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "linux/StateFileEvents.h"
#include "posix/FileDescriptor.h"
#include "posix/FileLock.h"
#include "posix/StateFile.h"
#include "xdg/XdgDirectories.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty string, because
// the stream then yields nothing.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Uses lstat so a symbolic link reports its own mode and not its target's; if lstat fails, info
// stays zero-filled and the result is 0. The 07777 mask keeps the permission, setuid, setgid and
// sticky bits and drops the file-type bits, so a directory made with 0700 compares equal to 0700u.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    // Sorted so that a comparison with an expected list does not depend on the order the directory
    // yields its entries.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Members are initialized in declaration order, so folder is derived only after scratch exists,
// and file is built from that folder.
class StateFileTest : public ::testing::Test {
protected:
    testing::TemporaryDirectory scratch;
    std::filesystem::path folder = scratch.path() / "halvorn";
    StateFile file{folder, "state.json"};
};

TEST_F(StateFileTest, WritesReplacesReadsAndRemovesAPrivateFile) {
    ASSERT_TRUE(file.write("first\n"));
    // The first write has to create the folder owner-only (0700) and the file owner read-write
    // only (0600).
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(file.path()), 0600u);
    EXPECT_EQ(file.read(), "first\n");

    ASSERT_TRUE(file.write("second, longer\n"));
    EXPECT_EQ(file.read(), "second, longer\n");
    // Only the final name may remain after a replacement, so whatever the write used on the way
    // must be gone.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"state.json"}) << "no temporary file stays behind";

    EXPECT_TRUE(file.remove());
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    // Removing a file that is already absent still counts as success, so remove() can be called
    // any number of times.
    EXPECT_TRUE(file.remove()) << "already gone is gone";
    EXPECT_EQ(file.read(), std::nullopt);
}

TEST_F(StateFileTest, LinkPlantedAtTheNameIsReplacedNeverFollowed) {
    ASSERT_TRUE(file.write("ours\n"));
    const auto victim = scratch.path() / "victim";
    std::ofstream(victim) << "precious";
    // The genuine file is deleted and a link to a file outside the folder is planted at its name.
    std::filesystem::remove(file.path());
    std::filesystem::create_symlink(victim, file.path());

    // If read followed the link, it would return "precious" here.
    EXPECT_EQ(file.read(), std::nullopt) << "a link is not read through";
    ASSERT_TRUE(file.write("new\n"));
    // The write must replace the link itself and leave the link's target untouched.
    EXPECT_EQ(contents(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(file.path()));
    EXPECT_EQ(file.read(), "new\n");
}

TEST_F(StateFileTest, FolderThatIsNotPrivateIsRefused) {
    const auto elsewhere = scratch.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to a private folder", [&] { std::filesystem::create_directory_symlink(elsewhere, folder); }},
        {"a folder others may enter",
         [&] {
             std::filesystem::create_directory(folder);
             ::chmod(folder.c_str(), 0755);
         }},
        {"a file", [&] { std::ofstream(folder) << "x"; }},
    };
    // Each case begins with nothing at the folder's name, so one case's planted object cannot leak
    // into the next.
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        c.plant();
        // Every planted kind must refuse both the write and the read. elsewhere must stay empty,
        // proving nothing was written through the link.
        EXPECT_FALSE(file.write("figures\n")) << c.what;
        EXPECT_EQ(file.read(), std::nullopt) << c.what;
        EXPECT_TRUE(namesIn(elsewhere).empty()) << c.what;
    }
}

// Many writes of alternately short and long documents while another thread reads in a loop:
// every read finds a whole document.
TEST_F(StateFileTest, ReaderInALoopNeverSeesAHalfWrittenFile) {
    // The short document is 14 bytes and the long one over 40000, so a torn read, or a mix of the
    // two, matches neither.
    const std::string shortDocument = nlohmann::json{{"figures", 1}}.dump() + "\n";
    const std::string longDocument = nlohmann::json{{"figures", std::string(40000, 'x')}}.dump() + "\n";
    // Written before the reader starts, so even the first read has a whole document to find.
    ASSERT_TRUE(file.write(shortDocument));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Even i writes the short document and odd i the long one, so every write changes the
        // size. The results are not checked; a failed write shows up only as a torn read.
        for (int i = 0; i < 2000; ++i) file.write(i % 2 ? longDocument : shortDocument);
        done = true;
    });
    int reads = 0;
    int torn = 0;
    // Reads go on until the writer is done and at least 2000 reads have been made, so a fast
    // writer still meets enough reads.
    while (!done || reads < 2000) {
        const auto text = file.read();
        ++reads;
        // A missing file counts as torn too: a replacement must never leave a moment with nothing
        // at the name. The JSON check is a second test of wholeness on top of the exact match.
        if (!text || (*text != shortDocument && *text != longDocument) || !nlohmann::json::accept(*text)) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST(RuntimeDirectoryTest, TheVariableIsUsedOnlyForAPrivateFolderOfOurs) {
    testing::TemporaryDirectory scratch;
    // TMPDIR points into scratch, so the fallback folder "halvorn-<uid>" is made there and not in
    // the real temporary directory.
    const testing::ScopedEnvironment tmp("TMPDIR", scratch.path().string());
    const auto fallback = scratch.path() / ("halvorn-" + std::to_string(::getuid()));
    const auto runtime = scratch.path() / "run";
    std::filesystem::create_directory(runtime);
    const auto link = scratch.path() / "link";
    std::filesystem::create_directory_symlink(runtime, link);
    // XDG_RUNTIME_DIR is used only for an absolute path that is not a link and has mode exactly
    // 0700. Group or other bits, a link even to a 0700 folder, a relative path, or an unset
    // variable each give the fallback.
    const struct {
        std::optional<std::string> variable;
        mode_t mode;
        std::filesystem::path expected;
    } cases[] = {
        {runtime.string(), 0700, runtime}, {runtime.string(), 0755, fallback}, {runtime.string(), 0770, fallback},
        {link.string(), 0700, fallback},   {"relative/run", 0700, fallback},   {std::nullopt, 0700, fallback},
    };
    for (const auto& c : cases) {
        ::chmod(runtime.c_str(), c.mode);
        // std::nullopt stands for an unset variable, as the failure message's "unset" words it.
        const testing::ScopedEnvironment variable("XDG_RUNTIME_DIR", c.variable);
        EXPECT_EQ(xdg::runtimeDirectory(), c.expected) << c.variable.value_or("unset") << " " << c.mode;
    }
    // After the loop the fallback must exist and be owner-only, which shows that runtimeDirectory
    // creates it so.
    EXPECT_EQ(modeOf(fallback), 0700u);
}

TEST(FileLockTest, SeesAnExclusiveLockWithoutTakingIt) {
    testing::TemporaryDirectory scratch;
    const auto lock = scratch.path() / "instance.lock";
    // Probing a missing lock file reports it unlocked and must not create it.
    EXPECT_FALSE(isFileLocked(lock)) << "missing";
    EXPECT_FALSE(std::filesystem::exists(lock)) << "and not made";
    FileDescriptor holder(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_FALSE(isFileLocked(lock)) << "present, not held";
    // LOCK_NB makes the test fail at once, instead of blocking, should the lock already be held.
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(isFileLocked(lock));
    ::flock(holder.get(), LOCK_UN);
    EXPECT_FALSE(isFileLocked(lock));
    // This succeeds only if no probe left a lock of its own on the file.
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0) << "the probe left nothing held";
}

class StateFileEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The write end, output[1], is the output the watcher follows. Closing the read end is
        // what it reports as outputClosed.
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        // Opening the events makes the folder, as the next test's first check expects, so there is
        // a folder to watch before any write.
        events = StateFileEvents::open(folder, "state.json", output[1]);
        ASSERT_TRUE(events);
    }
    void TearDown() override {
        ::close(output[0]);
        ::close(output[1]);
    }

    // Runs `action` on another thread a little later, so the wait has begun.
    std::thread later(std::function<void()> action) {
        // The action is moved into the thread. The 50 ms sleep gives wait() time to start before
        // the change happens.
        return std::thread([action = std::move(action)] {
            std::this_thread::sleep_for(50ms);
            action();
        });
    }

    testing::TemporaryDirectory scratch;
    std::filesystem::path folder = scratch.path() / "halvorn";
    StateFile file{folder, "state.json"};
    // Both stay -1 until SetUp fills them.
    int output[2] = {-1, -1};
    std::unique_ptr<StateFileEvents> events;
};

TEST_F(StateFileEventsTest, ReportsWritesRenamesAndRemovalsOfTheFileOnly) {
    EXPECT_EQ(modeOf(folder), 0700u) << "the folder is made to be watched";
    const std::function<void()> actions[] = {
        [&] { file.write("one\n"); },  // a rename over the name (its temporary file is not reported)
        [&] { file.write("two\n"); },
        [&] { std::ofstream(file.path()) << "written in place"; },
        [&] { file.remove(); },
        [&] {
            // The unrelated file is written just before the state file's own write, so this step
            // still ends in a change to the state file.
            std::ofstream(folder / "other") << "not ours";
            file.write("three\n");
        },
        [&] { std::filesystem::remove_all(folder); },  // the folder goes: watched anew
        [&] { file.write("four\n"); },
        [&] { file.write("five\n"); },
    };
    // Each action runs after wait() has begun, and wait() must return fileChanged once per action,
    // in order.
    for (const auto& action : actions) {
        std::thread actor = later(action);
        EXPECT_EQ(events->wait(), StateFileEvents::Event::fileChanged);
        actor.join();
    }
    // The last write must be the one left on disk, after the folder was removed and made anew.
    EXPECT_EQ(file.read(), "five\n");
}

TEST_F(StateFileEventsTest, ReportsTheWriterEnding) {
    const pid_t child = ::fork();
    // The child sleeps 100 ms and then ends. _exit skips the forked copy's exit handlers and the
    // test framework's teardown.
    if (child == 0) {
        ::usleep(100000);
        ::_exit(0);
    }
    // The child's pid is handed over, so its ending can be reported.
    events->followWriter(child);
    EXPECT_EQ(events->wait(), StateFileEvents::Event::writerEnded);
    ::waitpid(child, nullptr, 0);
}

TEST_F(StateFileEventsTest, StopsOnTerminationSignalsAndAClosedOutput) {
    // Each of the two termination signals, sent to this process, must become stopRequested.
    for (int signal : {SIGTERM, SIGINT}) {
        std::thread sender = later([signal] { ::kill(::getpid(), signal); });
        EXPECT_EQ(events->wait(), StateFileEvents::Event::stopRequested) << signal;
        sender.join();
        // Drains the pending signal, as the status command would by ending.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        int taken = 0;
        ::sigwait(&set, &taken);
    }
    std::thread closer = later([&] {
        ::close(output[0]);
        // Marked -1 so that TearDown's close of output[0] fails harmlessly instead of closing a
        // descriptor number that may have been reused.
        output[0] = -1;
    });
    EXPECT_EQ(events->wait(), StateFileEvents::Event::outputClosed);
    closer.join();
}

}  // namespace
}  // namespace halvorn
