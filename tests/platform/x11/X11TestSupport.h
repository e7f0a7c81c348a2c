#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Helpers for tests that need a private X server: child processes, waiting with the Qt event
// loop running, and environment variables set for one test.
namespace halvorn::testing {

// A child process started with execve; killed (SIGTERM, then SIGKILL) and reaped on
// destruction. It also dies with the test process (PR_SET_PDEATHSIG).
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 int keepOpenFd = -1);
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    void stop();

private:
    pid_t pid_ = -1;
};

// Runs the Qt event loop until `condition` holds or the time runs out; true when it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Sets (or, with nothing, unsets) an environment variable and puts the old value back on
// destruction.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// An Xvfb server on a free display with openbox managing it. DISPLAY names it while it runs.
class XSession {
public:
    // Starts both and waits until the window manager has announced itself; `error` says what
    // failed otherwise.
    bool start(const std::string& scratchFolder, std::string& error);
    void stop();
    const std::string& display() const { return display_; }

    // The process ids owning the windows the window manager currently manages.
    std::vector<pid_t> managedPids() const;

private:
    ChildProcess server_;
    ChildProcess windowManager_;
    std::string display_;
    std::optional<std::string> oldDisplay_;
};

}  // namespace halvorn::testing
