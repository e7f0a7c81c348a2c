/*
 * Header-only runner that forks a program with standard output and error sent to files, polls it
 * every 20 ms until it exits or the deadline passes, and reads back what it wrote. Each
 * environment entry is a NAME=value string that putenv adds in the child on top of the inherited
 * environment. The result has the same fields as the ProgramResult of ChildProcess.h, but here the
 * environment is a list of strings and execv is used.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace halvorn::testing {

struct ProgramResult {
    int exitStatus = -1;  // -1 when it was killed at the time limit or by a signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program with the given extra environment and standard output file, kills it when the
// time limit passes, and collects what it printed.
inline ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment, const std::filesystem::path& scratch,
                                std::chrono::milliseconds limit = std::chrono::seconds(60),
                                const std::string& stdoutPath = {}) {
    // Standard output defaults to scratch/stdout, and errors always go to scratch/stderr.
    const auto outFile = stdoutPath.empty() ? (scratch / "stdout").string() : stdoutPath;
    const auto errFile = (scratch / "stderr").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The files are opened in the child after fork, so the parent never holds these
        // descriptors.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // putenv keeps the given pointer rather than copying it, which holds here because the
        // strings outlive the child until execv.
        for (const auto& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ProgramResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // waitpid returns 0 while the child runs; its pid on exit, or -1 on error, ends the loop.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // exitStatus stays -1 on a timeout or a death by signal.
    if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    const auto slurp = [](const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // Reads in 64 KiB chunks; a file that cannot be opened yields an empty string.
            char buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    if (stdoutPath.empty()) result.out = slurp(outFile);
    result.err = slurp(errFile);
    return result;
}

}  // namespace halvorn::testing
