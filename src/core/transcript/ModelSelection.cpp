/*
 * Finds a model switch in user input and turns the captured name into a display name, caching
 * display names by captured text. It searches the USER_SETTINGS_CHANGE section when extractTag
 * finds one and the whole input otherwise. A plain substring check runs before the linear-time
 * matcher.
 */
#include "ModelSelection.h"

#include "ModelSelectionMatcher.h"
#include "TranscriptTags.h"
#include "text/TokenFormatter.h"

namespace halvorn {

namespace {

constexpr std::u16string_view kPattern =
    uR"re(Model Selection[`'"]?\s+from\s+.+?\s+to\s+(.+?)(?:\.(?=\s|$|<)|</USER_SETTINGS_CHANGE>|\n|$))re";
// Fixes the raw literal's length, so any change to the expression stops compiling until this count
// is updated.
static_assert(kPattern.size() == 92);

// Size at which the display-name cache is emptied, which bounds its memory.
constexpr size_t kRememberedNames = 256;

}  // namespace

const std::u16string_view ModelSelectionExtractor::pattern = kPattern;

ModelSelectionExtractor::ModelSelectionExtractor() = default;

ModelSelectionExtractor::~ModelSelectionExtractor() = default;

std::optional<std::string> ModelSelectionExtractor::extractModelSelection(std::string_view text) {
    try {
        return modelSelection(text);
    } catch (...) {
        return std::nullopt;  // out of memory: no switch read from this input
    }
}

std::optional<std::string> ModelSelectionExtractor::modelSelection(std::string_view text) {
    const std::string_view source = extractTag("USER_SETTINGS_CHANGE", text).value_or(text);
    if (source.find("Model Selection") == std::string_view::npos) return std::nullopt;
    std::optional<std::string> captured = modelSelectionCapture(source);
    if (!captured) return std::nullopt;

    if (const auto known = humanized_.find(*captured); known != humanized_.end()) return known->second;
    std::string name = TokenFormatter::humanizeModelName(*captured);
    // When the cache is full it is cleared at once rather than losing one entry; later switches
    // refill it.
    if (humanized_.size() >= kRememberedNames) humanized_.clear();
    humanized_.emplace(std::move(*captured), name);
    return name;
}

}  // namespace halvorn
