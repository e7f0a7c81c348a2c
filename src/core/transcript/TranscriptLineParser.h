#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "CachedTranscript.h"
#include "model/ModelName.h"

namespace halvorn {

// Turns one complete transcript line into changes of one transcript's state: a new step, a new
// current model, or a title. Holds what is made once per scanner and reused for every line: the
// JSON parser with its buffers, the model-selection expression, the character iterator for titles
// and the shared model names.
// Forgiving: a line that does not fit is skipped, never an error.
class TranscriptLineParser {
public:
    // Readable bytes the in-place form needs after a line; their content does not matter.
    static constexpr size_t paddingBytes = 64;

    TranscriptLineParser();
    ~TranscriptLineParser();
    TranscriptLineParser(const TranscriptLineParser&) = delete;
    TranscriptLineParser& operator=(const TranscriptLineParser&) = delete;

    // One line, without its line feed.
    void parseLine(std::string_view line, CachedTranscript& state);

    // The same for a line the caller already found a marker in, decoded where it lies: at least
    // `paddingBytes` must be readable after it.
    void parseMarkedLine(std::string_view line, CachedTranscript& state);

    // The same for a line the caller already found a marker in, without padding: the small line a
    // LongLineReducer made of a marked line too long to decode in memory.
    void parseUnpaddedMarkedLine(std::string_view line, CachedTranscript& state);

    // The shared text for a model name.
    static ModelName modelName(std::string_view name) { return ModelName(name); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvorn
