#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "HeadlessDump.h"

namespace halvorn {

enum class StatusFormat { text, json, waybar };

struct StatusOptions {
    StatusFormat format = StatusFormat::text;
    bool watch = false;

    bool operator==(const StatusOptions&) const = default;
};

// "--format text|json|waybar" (or "--format=…") and "--watch", anywhere after the program name;
// other arguments are ignored, as everywhere on this command line. An unknown or missing format
// gives the message to print.
std::variant<StatusOptions, std::string> parseStatusOptions(std::span<char* const> arguments);

// The state file is taken as the running instance's word only while it is this young: the
// instance rewrites it at every resource sample, at least every 15 seconds while it monitors.
inline constexpr double maximumStateAgeSeconds = 60;

struct StatusEnvironment {
    // The running instance's folder (lock and state file); empty when there is none.
    std::filesystem::path runtimeFilesDirectory;
    // How to scan when no instance runs: the headless report's own sources.
    HeadlessDumpEnvironment scan;
};

// Prints the figures in the chosen format and returns 0; with `watch`, prints again whenever the
// running instance publishes different figures, until SIGINT, SIGTERM or the output is closed.
// 1 when the output cannot be written (and nothing is being watched).
int runStatus(const StatusOptions& options, const StatusEnvironment& environment);

}  // namespace halvorn
