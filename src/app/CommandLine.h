#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvorn {

enum class CommandLineMode { interactive, headlessDump, version, help, status, report };

// "--dump-json" anywhere wins (case-sensitive, whole argument); otherwise the first "--version",
// "--help", "--status" or "--report" (also "--report=<kind>") decides; every other argument is ignored here (the status
// and report modes read their own options). arguments[0] is the program name.
CommandLineMode commandLineMode(std::span<char* const> arguments);

// The first argument that looks like an option ("-x", "--x") and is neither one of ours (with
// the value "--format" takes) nor one of the toolkit's that the desktop may pass (as "-session"
// when a session is restored, or "-platform"); nothing when every option is known. Words that
// are no options are left alone, as they always were.
std::optional<std::string> unknownOption(std::span<char* const> arguments);

}  // namespace halvorn
