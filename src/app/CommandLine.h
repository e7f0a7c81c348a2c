#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace halvorn {

// Headless when any argument is exactly "--dump-json": case-sensitive, whole argument, any position.
inline bool wantsHeadlessDump(std::span<char* const> arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const char* argument) { return argument && std::string_view(argument) == "--dump-json"; });
}

}  // namespace halvorn
