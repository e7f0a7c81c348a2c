#include "TranscriptLineParser.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <simdjson.h>

#include "ModelSelection.h"
#include "TranscriptMarkers.h"
#include "TranscriptTags.h"
#include "model/Instant.h"
#include "text/UnicodeText.h"

namespace halvorn {

static_assert(TranscriptLineParser::paddingBytes >= simdjson::SIMDJSON_PADDING);

namespace {

constexpr int64_t kFirstSyntheticIndex = -1000001;

// The parser keeps buffers sized for the largest line it has seen; after a line this large they
// are given back, so one pasted file does not pin a large allocation for the scanner's life.
constexpr size_t kKeepCapacityUpTo = size_t{1} << 20;

// The fields of a line that are read; every one may be absent.
struct RawLine {
    std::optional<int64_t> stepIndex;
    std::optional<std::string_view> type;
    std::optional<std::string_view> status;
    std::optional<std::string_view> createdAt;
    std::optional<int64_t> inputTokens;
    std::optional<int64_t> cacheReadTokens;
    std::optional<int64_t> outputTokens;
    std::optional<std::string_view> content;
};

// Reads an optional integer field. A missing key or null is absent; a number with a fraction,
// beyond int64, or a value of another type makes the line unreadable (false). An integral
// number written with a fraction or exponent (3.0, 1e3) is an integer.
bool readInteger(simdjson::dom::object object, std::string_view key, std::optional<int64_t>& out) {
    simdjson::dom::element value;
    const simdjson::error_code error = object.at_key(key).get(value);
    if (error == simdjson::NO_SUCH_FIELD) return true;
    if (error) return false;
    switch (value.type()) {
        case simdjson::dom::element_type::NULL_VALUE: return true;
        case simdjson::dom::element_type::INT64: out = value.get_int64().value_unsafe(); return true;
        case simdjson::dom::element_type::DOUBLE: {
            const double number = value.get_double().value_unsafe();
            // 2^63 itself is out of range; every double below it is an exact int64 when integral.
            if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0) || std::trunc(number) != number) {
                return false;
            }
            out = static_cast<int64_t>(number);
            return true;
        }
        default: return false;  // UINT64 (above int64), strings, booleans, arrays, objects
    }
}

bool readString(simdjson::dom::object object, std::string_view key, std::optional<std::string_view>& out) {
    simdjson::dom::element value;
    const simdjson::error_code error = object.at_key(key).get(value);
    if (error == simdjson::NO_SUCH_FIELD) return true;
    if (error) return false;
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    out = value.get_string().value_unsafe();
    return true;
}

bool decode(simdjson::dom::element root, RawLine& line) {
    simdjson::dom::object object;
    if (root.get_object().get(object)) return false;
    return readInteger(object, "step_index", line.stepIndex) && readString(object, "type", line.type) &&
           readString(object, "status", line.status) && readString(object, "created_at", line.createdAt) &&
           readInteger(object, "input_tokens", line.inputTokens) &&
           readInteger(object, "cache_read_tokens", line.cacheReadTokens) &&
           readInteger(object, "output_tokens", line.outputTokens) && readString(object, "content", line.content);
}

}  // namespace

struct TranscriptLineParser::Impl {
    simdjson::dom::parser json;
    std::vector<char> padded;  // a copy of a line handed in without padding
    ModelSelectionExtractor modelSelection;
    unicode::CharacterBreaker titleBreaker;

    void apply(const RawLine& line, CachedTranscript& state);
};

void TranscriptLineParser::Impl::apply(const RawLine& line, CachedTranscript& state) {
    std::optional<Instant> time;
    if (line.createdAt && !line.createdAt->empty()) time = parseIso8601(*line.createdAt);
    const Instant timestamp = time.value_or(state.lastModifiedAt);

    if (line.type == "USER_INPUT" && line.content) {
        if (auto model = modelSelection.extractModelSelection(*line.content)) {
            state.currentModel = ModelName(*model);
        }
        if (!state.title) state.title = extractPromptTitle(*line.content, titleBreaker);
    }

    if (!line.inputTokens && !line.cacheReadTokens && !line.outputTokens) return;
    // A step still in progress neither counts nor takes its index; its DONE line will.
    if (line.status && *line.status != "DONE") return;

    int64_t index = 0;
    if (line.stepIndex) {
        index = *line.stepIndex;
    } else {
        index = kFirstSyntheticIndex - state.syntheticStepCounter;
        ++state.syntheticStepCounter;
    }
    // The first accepted line of an index wins; later ones are ignored even if they differ.
    if (!state.seenStepIndices.insert(index)) return;

    state.steps.push_back(StepUsage{
        .stepIndex = index,
        .timestamp = timestamp,
        .inputTokens = line.inputTokens.value_or(0),
        .cacheReadTokens = line.cacheReadTokens.value_or(0),
        .outputTokens = line.outputTokens.value_or(0),
        .modelName = state.currentModel,
    });
}

TranscriptLineParser::TranscriptLineParser() : impl_(std::make_unique<Impl>()) {}

TranscriptLineParser::~TranscriptLineParser() = default;

void TranscriptLineParser::parseLine(std::string_view line, CachedTranscript& state) {
    if (!containsMarker(line)) return;
    parseUnpaddedMarkedLine(line, state);
}

void TranscriptLineParser::parseUnpaddedMarkedLine(std::string_view line, CachedTranscript& state) {
    std::vector<char>& padded = impl_->padded;
    try {
        padded.resize(line.size() + paddingBytes);
    } catch (...) {
        return;  // out of memory: the line is skipped like any line that does not fit
    }
    std::copy(line.begin(), line.end(), padded.begin());
    parseMarkedLine(std::string_view(padded.data(), line.size()), state);
    if (padded.capacity() > kKeepCapacityUpTo) std::vector<char>().swap(padded);
}

void TranscriptLineParser::parseMarkedLine(std::string_view line, CachedTranscript& state) {
    simdjson::dom::parser& json = impl_->json;
    simdjson::dom::element root;
    RawLine raw;
    // Padding is promised by the caller, so the parser reads the line where it lies.
    if (!json.parse(line.data(), line.size(), false).get(root) && decode(root, raw)) {
        try {
            impl_->apply(raw, state);
        } catch (...) {
            // Out of memory: the line is skipped like any line that does not fit.
        }
    }
    if (json.capacity() > kKeepCapacityUpTo) {
        // Failing to shrink leaves the parser as it was; the next parse allocates again anyway.
        if (json.allocate(simdjson::SIMDJSON_PADDING) != simdjson::SUCCESS) return;
    }
}

}  // namespace halvorn
