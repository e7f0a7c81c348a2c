/*
 * Implements the watchdog. The constructor starts a thread that sleeps on a condition variable
 * until the deadline, and the destructor sets done_ under the mutex, notifies and joins. If the
 * deadline comes first, the thread prints every thread's stack through gdb and aborts the process.
 * The limit comes from the environment variable when it holds a positive whole number of seconds,
 * otherwise from the constructor's argument.
 */
#include "StackWatchdog.h"

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace halvorn::testing {

namespace {

std::chrono::seconds limitFromEnvironment(std::chrono::seconds fallback) {
    const char* text = std::getenv("HALVORN_TEST_WATCHDOG_SECONDS");
    // An unset or empty variable falls back to the given limit.
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    // Trailing characters, zero and negative numbers are rejected: "30" gives 30 s, while "30s" or
    // "0" gives the fallback.
    return *end == '\0' && seconds > 0 ? std::chrono::seconds(seconds) : fallback;
}

}  // namespace

StackWatchdog::StackWatchdog(std::chrono::seconds limit) {
    // The deadline is fixed once, on the steady clock, so changes to the wall clock cannot move
    // it.
    const auto deadline = std::chrono::steady_clock::now() + limitFromEnvironment(limit);
    thread_ = std::thread([this, deadline] {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups, and a destructor that set done_ before this
        // thread began to wait; true means it was disarmed in time.
        if (disarmed_.wait_until(lock, deadline, [this] { return done_; })) return;
        std::fprintf(stderr, "watchdog: the test is still running at its limit; every thread's stack follows\n");
        printStacks();
        std::abort();
    });
}

StackWatchdog::~StackWatchdog() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the waiting thread cannot miss it between checking the flag and
        // going to sleep.
        done_ = true;
    }
    disarmed_.notify_all();
    thread_.join();
}

void StackWatchdog::printStacks() {
    // Flushes what was already written, so it appears before the debugger's output.
    std::fflush(stderr);
    // Where the kernel restricts tracing to ancestors, this process lets its debugger in.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(::getpid());
    // -batch ends gdb after the command, -nx skips its start-up files, and the command prints a
    // backtrace of every thread.
    const char* argv[] = {"gdb", "-batch", "-nx", "-p", pid.c_str(), "-ex", "thread apply all bt", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its output joins the test's error stream, which the test command keeps.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t debugger = -1;
    // posix_spawnp searches PATH for gdb and returns an error number rather than setting errno.
    const int failed = ::posix_spawnp(&debugger, "gdb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "watchdog: could not start gdb\n");
        return;
    }
    int status = 0;
    ::waitpid(debugger, &status, 0);
}

}  // namespace halvorn::testing
