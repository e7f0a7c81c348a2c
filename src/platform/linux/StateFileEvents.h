#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "posix/FileDescriptor.h"

namespace halvorn {

// What a program that follows the state file waits for, without polling: the file being written,
// replaced or removed (inotify on its folder, which also sees a rename over it); the process that
// wrote it ending (a pidfd); SIGINT or SIGTERM (a signalfd); the reader of its output going away
// (a hang-up on the output descriptor).
class StateFileEvents {
public:
    enum class Event { fileChanged, writerEnded, stopRequested, outputClosed };

    // Makes the folder when missing (private, see PrivateDirectory.h) and watches it. Blocks
    // SIGINT and SIGTERM in the calling thread, so call it before any other thread starts.
    // Nothing when the folder cannot be had or watched.
    static std::unique_ptr<StateFileEvents> open(std::filesystem::path directory, std::string fileName, int outputFd);

    // Reports `writerEnded` once when that process ends; nothing to follow with no pid. A process
    // that has already ended is reported at the next wait.
    void followWriter(std::optional<pid_t> pid);

    // Blocks until the next event. A folder removed under the watch is made and watched again, and
    // counts as a change of the file (it is gone).
    Event wait();

private:
    StateFileEvents(std::filesystem::path directory, std::string fileName, int outputFd);
    bool watchDirectory();
    bool drainDirectoryEvents();  // true when one concerned the file or the folder itself

    std::filesystem::path directory_;
    std::string fileName_;
    int outputFd_;
    FileDescriptor inotify_;
    FileDescriptor signals_;
    FileDescriptor writer_;
    bool writerGone_ = false;
};

}  // namespace halvorn
