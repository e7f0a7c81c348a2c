#include "linux/StateFileEvents.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/InotifyEvents.h"
#include "posix/PrivateDirectory.h"

namespace halvorn {

namespace {

constexpr uint32_t fileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
constexpr uint32_t folderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

FileDescriptor openProcess(pid_t pid) {
#ifdef SYS_pidfd_open
    return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
    (void)pid;
    return {};
#endif
}

}  // namespace

StateFileEvents::StateFileEvents(std::filesystem::path directory, std::string fileName, int outputFd)
    : directory_(std::move(directory)), fileName_(std::move(fileName)), outputFd_(outputFd) {}

std::unique_ptr<StateFileEvents> StateFileEvents::open(std::filesystem::path directory, std::string fileName,
                                                       int outputFd) {
    std::unique_ptr<StateFileEvents> events(new StateFileEvents(std::move(directory), std::move(fileName), outputFd));
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    if (::pthread_sigmask(SIG_BLOCK, &stop, nullptr) != 0) return nullptr;
    events->signals_ = FileDescriptor(::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK));
    events->inotify_ = FileDescriptor(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!events->signals_ || !events->inotify_ || !events->watchDirectory()) return nullptr;
    return events;
}

bool StateFileEvents::watchDirectory() {
    // Checked before watching: the watch must be on our own private folder, not a planted one.
    if (!openPrivateDirectory(directory_, true)) return false;
    return ::inotify_add_watch(inotify_.get(), directory_.c_str(),
                               fileEvents | folderEvents | IN_ONLYDIR | IN_DONT_FOLLOW) >= 0;
}

void StateFileEvents::followWriter(std::optional<pid_t> pid) {
    writer_.reset();
    writerGone_ = false;
    if (!pid || *pid <= 0) return;
    writer_ = openProcess(*pid);
    // Without pidfds (an old kernel) the process can only be asked about; gone now is gone.
    if (!writer_ && ::kill(*pid, 0) != 0 && errno == ESRCH) writerGone_ = true;
}

bool StateFileEvents::drainDirectoryEvents() {
    bool relevant = false;
    bool folderGone = false;
    readInotifyEvents(inotify_.get(), [&](const inotify_event& event) {
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) folderGone = true;
        if (event.len > 0 && std::strcmp(event.name, fileName_.c_str()) == 0) relevant = true;
    });
    if (folderGone) {
        // A new watch on a new folder; the old one is dropped by the kernel with its folder, or
        // by us when the folder was only moved away.
        ::close(inotify_.release());
        inotify_ = FileDescriptor(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (inotify_) watchDirectory();
        relevant = true;
    }
    return relevant;
}

StateFileEvents::Event StateFileEvents::wait() {
    for (;;) {
        if (writerGone_) {
            writerGone_ = false;
            return Event::writerEnded;
        }
        pollfd fds[4] = {
            {signals_.get(), POLLIN, 0},
            {outputFd_, 0, 0},  // only hang-ups and errors are reported for it
            {inotify_.get(), POLLIN, 0},
            {writer_.get(), POLLIN, 0},  // a negative descriptor is skipped by poll
        };
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR) continue;
            return Event::stopRequested;  // nothing left to wait with
        }
        if (fds[0].revents & POLLIN) return Event::stopRequested;
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) return Event::outputClosed;
        if (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) {
            writer_.reset();
            return Event::writerEnded;
        }
        if ((fds[2].revents & POLLIN) && drainDirectoryEvents()) return Event::fileChanged;
    }
}

}  // namespace halvorn
