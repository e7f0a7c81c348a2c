// Feeds arbitrary bytes, split at line feeds, through the transcript line parser, and the whole
// input through the text extractors. Aborts when a state breaks its invariants, when the linear
// model-switch matcher disagrees with the expression run by ICU, or when a line read as a stream
// (the way lines too long to decode in memory are) means something else than the line decoded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "transcript/CachedTranscript.h"
#include "transcript/LongLineReducer.h"
#include "transcript/ModelSelection.h"
#include "transcript/ModelSelectionMatcher.h"
#include "transcript/TranscriptLineParser.h"
#include "transcript/TranscriptTags.h"

namespace {

// Capture group 1 of the expression's first match, by ICU's backtracking engine.
std::optional<std::string> referenceCapture(std::string_view text) {
    static std::unique_ptr<icu::RegexMatcher> matcher = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString pattern(false, halvorn::ModelSelectionExtractor::pattern.data(),
                                         static_cast<int32_t>(halvorn::ModelSelectionExtractor::pattern.size()));
        std::unique_ptr<icu::RegexMatcher> made(new icu::RegexMatcher(pattern, 0, status));
        if (U_FAILURE(status)) std::abort();
        return made;
    }();
    static icu::UnicodeString input;
    input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    matcher->reset(input);
    if (!matcher->find(status) || U_FAILURE(status) || matcher->start(1, status) < 0) return std::nullopt;
    std::string out;
    matcher->group(1, status).toUTF8String(out);
    return out;
}

// Inputs up to this size are also run through ICU, whose time grows much faster than their size.
constexpr size_t kCompareUpTo = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static halvorn::TranscriptLineParser parser;
    static halvorn::ModelSelectionExtractor modelSelection;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    halvorn::CachedTranscript state;
    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = std::min(input.find('\n', start), input.size());
        const std::string_view line = input.substr(start, end - start);
        parser.parseLine(line, state);
        start = end + 1;

        halvorn::CachedTranscript whole;
        parser.parseUnpaddedMarkedLine(line, whole);
        halvorn::CachedTranscript streamed;
        halvorn::LongLineReducer reducer;
        // Pieces of a size picked by the line's length, so boundaries fall everywhere.
        const size_t piece = 1 + line.size() % 7;
        for (size_t at = 0; at < line.size() && reducer.feed(line.substr(at, piece)); at += piece) {
        }
        if (const auto small = reducer.finish()) parser.parseUnpaddedMarkedLine(*small, streamed);
        if (!(whole == streamed)) std::abort();
    }
    // Every recorded step took one index, and no index twice.
    if (state.steps.size() != state.seenStepIndices.size()) std::abort();
    for (const auto& step : state.steps) {
        if (!state.seenStepIndices.contains(step.stepIndex)) std::abort();
    }

    (void)halvorn::extractTag("USER_REQUEST", input);
    (void)modelSelection.extractModelSelection(input);
    if (input.size() <= kCompareUpTo && halvorn::modelSelectionCapture(input) != referenceCapture(input)) std::abort();
    if (const auto title = halvorn::extractPromptTitle(input); title && title->empty()) std::abort();
    return 0;
}
