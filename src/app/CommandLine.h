#pragma once

#include <span>
#include <string_view>

namespace halvorn {

enum class CommandLineMode { interactive, headlessDump, version, help, status };

// "--dump-json" anywhere wins (case-sensitive, whole argument); otherwise the first "--version",
// "--help" or "--status" decides; every other argument is ignored here (the status mode reads its
// own options). arguments[0] is the program name.
inline CommandLineMode commandLineMode(std::span<char* const> arguments) {
    CommandLineMode mode = CommandLineMode::interactive;
    for (size_t index = 1; index < arguments.size(); ++index) {
        if (!arguments[index]) continue;
        const std::string_view argument(arguments[index]);
        if (argument == "--dump-json") return CommandLineMode::headlessDump;
        if (mode != CommandLineMode::interactive) continue;
        if (argument == "--version") mode = CommandLineMode::version;
        if (argument == "--help") mode = CommandLineMode::help;
        if (argument == "--status") mode = CommandLineMode::status;
    }
    return mode;
}

}  // namespace halvorn
