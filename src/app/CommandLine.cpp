/*
 * Sorts the raw arguments two ways: commandLineMode picks the single run mode, and unknownOption
 * finds the first dash argument that neither the program nor the toolkit accepts. Both skip
 * arguments[0] and null entries.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>

namespace halvorn {

namespace {

// The toolkit's own options, taken from the command line by the application object: each with a
// value in the next argument or after "=", or a flag. Either one or two leading dashes.
constexpr std::array<std::string_view, 13> toolkitOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "name",
    "style",       "stylesheet",         "geometry"};
// Flags take no value, so no following argument is skipped for them.
constexpr std::array<std::string_view, 6> toolkitFlags{"reverse", "widgetcount", "nograb",
                                                       "dograb",  "sync",        "qmljsdebugger"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Only --dump-json can override a mode already chosen; after the first other mode flag, later ones
// are ignored. For example, "--help --version --dump-json" first sets help, skips --version, then
// returns headlessDump.
CommandLineMode commandLineMode(std::span<char* const> arguments) {
    CommandLineMode mode = CommandLineMode::interactive;
    for (size_t index = 1; index < arguments.size(); ++index) {
        if (!arguments[index]) continue;
        const std::string_view argument(arguments[index]);
        if (argument == "--dump-json") return CommandLineMode::headlessDump;
        if (mode != CommandLineMode::interactive) continue;
        if (argument == "--version") mode = CommandLineMode::version;
        if (argument == "--help") mode = CommandLineMode::help;
        if (argument == "--status") mode = CommandLineMode::status;
        if (argument == "--report" || argument.starts_with("--report=")) mode = CommandLineMode::report;
    }
    return mode;
}

std::optional<std::string> unknownOption(std::span<char* const> arguments) {
    for (size_t index = 1; index < arguments.size(); ++index) {
        if (!arguments[index]) continue;
        const std::string_view argument(arguments[index]);
        if (argument.size() < 2 || argument[0] != '-') continue;
        if (argument == "--dump-json" || argument == "--status" || argument == "--watch" || argument == "--version" ||
            argument == "--help") {
            continue;
        }
        bool ours = false;
        // An exact match takes the next argument as its value, so "--since -x" never reports "-x".
        // The "=" test keeps "--formatx" from counting, and its index is in range because an exact
        // match is handled by the first branch.
        for (const std::string_view withValue : {"--format", "--report", "--since", "--until"}) {
            if (argument == withValue) {
                ++index;  // its value, checked by the mode that reads it
                ours = true;
            } else if (argument.starts_with(withValue) && argument[withValue.size()] == '=') {
                ours = true;
            }
        }
        if (ours) continue;
        // One or two dashes are dropped, and so is anything from "=" on. So "-session=abc" and
        // "--session abc" both give the name session; in the second form the index then moves past
        // abc.
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        const size_t equals = name.find('=');
        const bool valueAttached = equals != std::string_view::npos;
        name = name.substr(0, equals);
        if (contains(toolkitOptionsWithValue, name)) {
            if (!valueAttached) ++index;
            continue;
        }
        if (contains(toolkitFlags, name)) continue;
        return std::string(argument);
    }
    return std::nullopt;
}

}  // namespace halvorn
