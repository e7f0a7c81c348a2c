// Time of the model-switch search on 2 MiB user inputs built to make a backtracking engine work
// hardest, plus an ordinary one. Prints the best of several runs of each, as wall time and as the
// thread's CPU time (the figure that holds on a shared, busy machine); target: every input under
// 50 ms of CPU time. Exits non-zero when one is over.

#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transcript/ModelSelection.h"

namespace {

std::string repeat(const std::string& piece, size_t bytes) {
    std::string out;
    while (out.size() + piece.size() <= bytes) out += piece;
    return out;
}

}  // namespace

int main() {
    constexpr size_t kBytes = size_t{2} << 20;
    constexpr double kTargetMs = 50;
    const std::string spaces(2000, ' ');
    const struct {
        const char* name;
        std::string text;
    } inputs[] = {
        {"repeated start of a switch", repeat("Model Selection from ", kBytes)},
        {"one start, then spaces", "Model Selection from x" + std::string(kBytes, ' ')},
        {"many \"to\" without an end", "Model Selection from a" + repeat(" to b", kBytes) + "\rx"},
        {"starts separated by space runs", repeat("Model Selection from x" + spaces, kBytes)},
        {"starts on separate lines", repeat("Model Selection from A to\n", kBytes)},
        {"starts with quotes and tabs", repeat("Model Selection`\tfrom\t", kBytes)},
        {"ordinary text, plain switch at the end",
         repeat("A paragraph of an ordinary pasted file, with words and numbers 1.5 to 2.\n", kBytes) +
             "Model Selection from A to Claude Sonnet 4.5 (Thinking)."},
        {"ordinary text, switch at the end",
         repeat("A paragraph of an ordinary pasted file, with words and numbers 1.5 to 2.\n", kBytes) +
             "<USER_SETTINGS_CHANGE>Model Selection from A to Claude Sonnet 4.5 (Thinking).</USER_SETTINGS_CHANGE>"},
    };
    bool allWithin = true;
    for (const auto& input : inputs) {
        double best = 1e300;
        double bestCpu = 1e300;
        std::optional<std::string> found;
        for (int run = 0; run < 5; ++run) {
            halvorn::ModelSelectionExtractor extractor;
            timespec cpuStart{}, cpuEnd{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
            const auto start = std::chrono::steady_clock::now();
            found = extractor.extractModelSelection(input.text);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
            best = std::min(best, ms);
            bestCpu =
                std::min(bestCpu, (cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6);
        }
        const bool within = bestCpu < kTargetMs;
        allWithin = allWithin && within;
        std::printf("%-34s %8zu bytes %8.2f ms wall %8.2f ms cpu %s  -> %s\n", input.name, input.text.size(), best,
                    bestCpu, within ? "ok" : "OVER", found ? found->c_str() : "(none)");
    }
    return allWithin ? 0 : 1;
}
