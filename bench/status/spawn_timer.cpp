// Wall time of a whole process, start to reaped, over many runs: spawn_timer RUNS PROGRAM [ARGS...]
// Prints the median, the fastest and the 90th percentile in milliseconds. The child's standard
// output goes to /dev/null; its exit status must be 0.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<double> millis;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) return 1;
        int status = 0;
        waitpid(pid, &status, 0);
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "run %d failed\n", i);
            return 1;
        }
    }
    std::sort(millis.begin(), millis.end());
    std::printf("%.2f %.2f %.2f\n", millis[millis.size() / 2], millis.front(), millis[millis.size() * 9 / 10]);
    return 0;
}
