/*
 * Starts a child program with fork and execve and tracks it until it has been reaped. Its
 * environment is the parent's with overrides, standard input is /dev/null and its output goes to
 * files. The constructor builds every string, pointer array and descriptor before forking, and the
 * parent then closes its copies. `finished` polls with WNOHANG and caches the exit status,
 * `waitForExit` polls it every 5 ms, and `stop` escalates from SIGTERM to SIGKILL; move assignment
 * and the destructor call `stop`. `runProgram` uses these for a one-shot run and reads the output
 * files back.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace halvorn::testing {

namespace {

// An empty path sends the stream to /dev/null; otherwise the file is created or truncated.
// O_CLOEXEC keeps the parent's descriptor out of other children, and the copy dup2 makes in the
// child does not carry the flag.
int openForWriting(const std::filesystem::path& file) {
    if (file.empty()) return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                           const ChildOutput& output, int keepOpenFd) {
    // Everything the child needs is prepared before fork: between fork and exec only
    // async-signal-safe calls are allowed in a threaded parent.
    std::vector<std::string> envStrings;
    // Keeps each inherited entry whose name, the text before the first '=', is not overridden. An
    // entry with no '=' is compared whole, because find gives npos and substr then takes
    // everything.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!environment.contains(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
    }
    // Overrides come after the inherited entries, in the std::map's sorted name order.
    for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    // These pointers stay valid only because envStrings is not resized after this loop.
    for (auto& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // A copy, because the strings must be mutable to hand execve non-const char pointers.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = openForWriting(output.stdoutFile);
    // -1 tells the child to duplicate standard output onto standard error.
    const int err = output.stderrFile.empty() ? -1 : openForWriting(output.stderrFile);
    // Recorded before fork so the child can tell whether the parent died before the death signal
    // was armed.
    const pid_t parent = ::getpid();

    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent exited between fork and prctl, the child has already been reparented and
        // PR_SET_PDEATHSIG would never fire, so it quits with 126.
        if (::getppid() != parent) ::_exit(126);
        ::setpgid(0, 0);
        if (in >= 0) ::dup2(in, 0);
        if (out >= 0) ::dup2(out, 1);
        ::dup2(err >= 0 ? err : out, 2);
        // Clearing FD_CLOEXEC lets just this descriptor survive execve.
        if (keepOpenFd >= 0) ::fcntl(keepOpenFd, F_SETFD, 0);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // The parent closes its copies; the child already holds its own duplicates.
    for (int fd : {in, out, err}) {
        if (fd >= 0) ::close(fd);
    }
    // A failed fork marks the object finished, so `finished`, `stop` and the destructor do nothing
    // with a pid of -1.
    if (pid_ < 0) finished_ = true;
}

// The source is left with pid -1, so its own `stop` sees it as finished and signals nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), finished_(other.finished_), exitStatus_(other.exitStatus_) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // Stops the child this object owns before taking over another, so the old one is not left
        // running unreaped.
        stop();
        pid_ = other.pid_;
        finished_ = other.finished_;
        exitStatus_ = other.exitStatus_;
        other.pid_ = -1;
    }
    return *this;
}

bool ChildProcess::finished() {
    // pid_ <= 0 covers default-constructed, moved-from and failed-fork objects.
    if (finished_ || pid_ <= 0) return true;
    int status = 0;
    // waitpid gives 0 while the child runs and -1 on error; both count as not finished.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    finished_ = true;
    // A child ended by a signal records -1.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!finished()) {
        // The deadline is tested after each poll, so even a zero limit polls once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ChildProcess::stop() {
    if (finished()) return;
    ::kill(pid_, SIGTERM);
    // Five seconds of grace after SIGTERM before SIGKILL.
    if (!waitForExit(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        finished_ = true;
        exitStatus_ = -1;
    }
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch,
                         std::chrono::milliseconds limit, const std::filesystem::path& stdoutFile) {
    // Standard output goes to scratch/stdout unless the caller names a file.
    const auto outFile = stdoutFile.empty() ? scratch / "stdout" : stdoutFile;
    const auto errFile = scratch / "stderr";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess child(argv, environment, {outFile, errFile});
    ProgramResult result;
    // On a timeout the SIGKILL comes first, so the SIGTERM in `stop` hits a dying process and
    // `stop` only has to reap it.
    if (!child.waitForExit(limit)) {
        result.timedOut = true;
        ::kill(child.pid(), SIGKILL);
        child.stop();
    } else {
        result.exitStatus = child.exitStatus();
    }
    // Standard output is read back only when it went to the scratch file.
    if (stdoutFile.empty()) result.out = slurp(outFile);
    result.err = slurp(errFile);
    return result;
}

}  // namespace halvorn::testing
