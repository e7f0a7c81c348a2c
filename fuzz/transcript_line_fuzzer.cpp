// Feeds arbitrary bytes, split at line feeds, through the transcript line parser, and the whole
// input through the text extractors. Aborts when a state breaks its invariants.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transcript/CachedTranscript.h"
#include "transcript/ModelSelection.h"
#include "transcript/TranscriptLineParser.h"
#include "transcript/TranscriptTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static halvorn::TranscriptLineParser parser;
    static halvorn::ModelSelectionExtractor modelSelection;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    halvorn::CachedTranscript state;
    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = std::min(input.find('\n', start), input.size());
        parser.parseLine(input.substr(start, end - start), state);
        start = end + 1;
    }
    // Every recorded step took one index, and no index twice.
    if (state.steps.size() != state.seenStepIndices.size()) std::abort();
    for (const auto& step : state.steps) {
        if (!state.seenStepIndices.contains(step.stepIndex)) std::abort();
    }

    (void)halvorn::extractTag("USER_REQUEST", input);
    (void)modelSelection.extractModelSelection(input);
    if (const auto title = halvorn::extractPromptTitle(input); title && title->empty()) std::abort();
    return 0;
}
