#include "ModelSelection.h"

#include <cstdint>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "TranscriptTags.h"
#include "model/TokenFormatter.h"

namespace halvorn {

namespace {

constexpr std::u16string_view kPattern =
    uR"re(Model Selection[`'"]?\s+from\s+.+?\s+to\s+(.+?)(?:\.(?=\s|$|<)|</USER_SETTINGS_CHANGE>|\n|$))re";
static_assert(kPattern.size() == 92);

constexpr size_t kRememberedNames = 256;

}  // namespace

const std::u16string_view ModelSelectionExtractor::pattern = kPattern;

struct ModelSelectionExtractor::Matching {
    std::unique_ptr<icu::RegexPattern> compiled;
    std::unique_ptr<icu::RegexMatcher> matcher;
    icu::UnicodeString input;  // the matcher refers to it, so it lives beside the matcher
};

ModelSelectionExtractor::ModelSelectionExtractor() {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source(false, kPattern.data(), static_cast<int32_t>(kPattern.size()));
    auto matching = std::make_unique<Matching>();
    matching->compiled.reset(icu::RegexPattern::compile(source, 0, parseError, status));
    if (U_SUCCESS(status) && matching->compiled) matching->matcher.reset(matching->compiled->matcher(status));
    if (U_SUCCESS(status) && matching->matcher) matching_ = std::move(matching);
}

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
    if (source.find("Model Selection") == std::string_view::npos || !matching_) return std::nullopt;
    if (source.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;  // beyond what ICU can index

    matching_->input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(source.data(), static_cast<int32_t>(source.size())));
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher& matcher = *matching_->matcher;
    matcher.reset(matching_->input);
    const bool found = matcher.find(status) && U_SUCCESS(status) && matcher.start(1, status) >= 0 && U_SUCCESS(status);
    std::string captured;
    if (found) matcher.group(1, status).toUTF8String(captured);
    if (!found || U_FAILURE(status)) return std::nullopt;

    if (const auto known = humanized_.find(captured); known != humanized_.end()) return known->second;
    std::string name = TokenFormatter::humanizeModelName(captured);
    if (humanized_.size() >= kRememberedNames) humanized_.clear();
    humanized_.emplace(std::move(captured), name);
    return name;
}

}  // namespace halvorn
