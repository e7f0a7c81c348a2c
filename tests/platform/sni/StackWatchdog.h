#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A test that hangs is stopped by the test command's time limit with nothing to show for it. This
// watchdog, armed for the length of one test, prints every thread's stack (gdb attached to the
// test's own process) to standard error and aborts before that limit strikes, so the log says
// where it hung.
namespace halvorn::testing {

class StackWatchdog {
public:
    // `limit`: how long the test may take; HALVORN_TEST_WATCHDOG_SECONDS overrides it.
    explicit StackWatchdog(std::chrono::seconds limit = std::chrono::seconds(540));
    ~StackWatchdog();
    StackWatchdog(const StackWatchdog&) = delete;
    StackWatchdog& operator=(const StackWatchdog&) = delete;

    // Every thread's stack of this process, printed to standard error; for the watchdog, and for a
    // test that wants to show where a wait stands.
    static void printStacks();

private:
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace halvorn::testing
