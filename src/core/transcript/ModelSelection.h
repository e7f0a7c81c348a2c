#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <unordered_map>

namespace halvorn {

// Reads the model the user switched to from a user input ("Model Selection from A to B.").
// The expression is evaluated in linear time (ModelSelectionMatcher.h), so a pasted text that
// repeats the start of a switch cannot stall the scanner. An extractor serves one thread at a time.
class ModelSelectionExtractor {
public:
    ModelSelectionExtractor();
    ~ModelSelectionExtractor();
    ModelSelectionExtractor(const ModelSelectionExtractor&) = delete;
    ModelSelectionExtractor& operator=(const ModelSelectionExtractor&) = delete;

    // The humanized display name of the selected model, or absent when the text (its
    // USER_SETTINGS_CHANGE section when it has one) names no switch.
    std::optional<std::string> extractModelSelection(std::string_view text);

    // The expression, every backslash one character of it: what the matcher is checked against.
    static const std::u16string_view pattern;

private:
    std::optional<std::string> modelSelection(std::string_view text);

    // Display names by captured text: the same few switches recur in every transcript.
    std::unordered_map<std::string, std::string> humanized_;
};

}  // namespace halvorn
