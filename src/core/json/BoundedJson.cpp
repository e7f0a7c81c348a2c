#include "BoundedJson.h"

namespace halvorn {

namespace {

// One pass over the text, outside strings as the JSON lexer sees them: every value but the first
// follows a "[", a "," or a ":", so their count bounds the number of values (and keys); the
// brackets give the depth. On text that is not JSON the bound may be off, but then the parser
// stops at the first fault before building more than the text allowed so far.
bool withinLimits(std::string_view text, const JsonLimits& limits) {
    size_t depth = 0;
    size_t values = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limits.maxDepth) return false;
                if (c == '[' && ++values > limits.maxValues) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            case ',':
            case ':':
                if (++values > limits.maxValues) return false;
                break;
            default: break;
        }
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, JsonLimits limits) {
    // JSON never holds a raw NUL byte, but the parser takes one for the end of the text and would
    // accept whatever garbage follows it.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (!withinLimits(text, limits)) return std::nullopt;
    try {
        nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

}  // namespace halvorn
