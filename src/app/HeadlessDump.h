#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "UserDefaults.h"
#include "model/Instant.h"
#include "resources/HostStatistics.h"
#include "text/TranslatableText.h"

namespace halvorn {

// What the headless run reads and where it writes; the program passes the real ones, tests their own.
struct HeadlessDumpEnvironment {
    std::filesystem::path brainDirectory;
    const UserDefaults* userDefaults = nullptr;
    std::function<std::unique_ptr<HostStatistics>()> makeHostStatistics;
    std::function<Instant()> clock = Instant::now;
    std::chrono::milliseconds settleDelay{80};
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // The history report's table texts for the reader's language; the JSON report has none.
    Translate translate = untranslated;
};

// Scans, samples, loads the settings, computes and prints one report on a background thread
// while the calling thread waits. Returns the exit status: 0 after a complete print; 1 after
// "Failed to encode report\n" or when standard output could not take the report.
int runHeadlessDump(const HeadlessDumpEnvironment& environment);

}  // namespace halvorn
