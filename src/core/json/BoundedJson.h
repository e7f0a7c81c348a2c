#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace halvorn {

// Limits on a JSON text read from a file a user or another program may have damaged. A tree
// takes many times the size of its text when it is deeply nested or made of many tiny values
// ("[[[[..." or "[[],[],..."), so both are bounded before a tree is built. A settings store or
// document holds a few dozen values, two levels deep.
struct JsonLimits {
    size_t maxDepth = 64;
    size_t maxValues = size_t{1} << 16;
};

// The parsed value, or nothing when the text is not JSON (a NUL byte anywhere included) or goes
// beyond a limit. Never throws.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, JsonLimits limits = {});

}  // namespace halvorn
