#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Child processes for tests: servers, window managers, panels and the program itself.
namespace halvorn::testing {

// Where a child's standard streams go. Standard input is always /dev/null.
struct ChildOutput {
    std::filesystem::path stdoutFile;  // empty: /dev/null
    std::filesystem::path stderrFile;  // empty: the same place as standard output

    // Both streams into one log file, for a person to read after a failure.
    static ChildOutput log(std::filesystem::path file) { return {std::move(file), {}}; }
};

// A program started with execve, `environment` added to (or replacing entries of) the test's own.
// It dies with the test process (PR_SET_PDEATHSIG) and is stopped (SIGTERM, then SIGKILL after
// five seconds) and reaped on destruction.
class ChildProcess {
public:
    ChildProcess() = default;
    // `argv[0]` is a path. `keepOpenFd` stays open in the child (for example a -displayfd pipe).
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment = {}, const ChildOutput& output = {},
                          int keepOpenFd = -1);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    pid_t pid() const { return pid_; }
    // Started and not yet seen to end.
    bool running() { return pid_ > 0 && !finished(); }
    // True once it has ended (reaping it without waiting); also true when it never started.
    bool finished();
    // Waits up to `limit` for it to end by itself; true when it has.
    bool waitForExit(std::chrono::milliseconds limit);
    // The exit status once finished; -1 when a signal ended it or it has not ended.
    int exitStatus() const { return exitStatus_; }
    void stop();

private:
    pid_t pid_ = -1;
    bool finished_ = false;
    int exitStatus_ = -1;
};

struct ProgramResult {
    int exitStatus = -1;  // -1 when it was killed at the time limit or by a signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program to its end with `environment` added, its output in files under `scratch` (or
// standard output into `stdoutFile`, which is then not read back), killed when `limit` passes.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch,
                         std::chrono::milliseconds limit = std::chrono::seconds(60),
                         const std::filesystem::path& stdoutFile = {});

}  // namespace halvorn::testing
