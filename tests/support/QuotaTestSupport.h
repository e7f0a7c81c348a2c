/*
 * Builders for quota tests: instants from ISO 8601 text, usage steps with distinct indexes, and
 * conversation records whose title and model are derived from the id.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "model/ConversationRecord.h"
#include "model/Instant.h"

namespace halvorn::testing {

// An instant written with its UTC offset, as a test reads most easily.
inline Instant at(std::string_view iso8601) {
    const auto parsed = parseIso8601(iso8601);
    // Unparsable text fails the test but still returns a default Instant, so the test goes on.
    EXPECT_TRUE(parsed.has_value()) << iso8601;
    return parsed.value_or(Instant{});
}

inline StepUsage step(Instant timestamp, int64_t input, int64_t output = 0, int64_t cacheRead = 0) {
    // One counter for the whole test process, never reset between tests, so every step gets a
    // distinct index.
    static int64_t nextIndex = 0;
    // StepUsage takes cache reads before output, unlike this function's parameters.
    return StepUsage{nextIndex++, timestamp, input, cacheRead, output, "Auto"};
}

inline ConversationRecord conversation(std::string id, std::vector<StepUsage> steps, Instant lastModifiedAt = {}) {
    return ConversationRecord{id, "title " + id, "Model " + id, lastModifiedAt, std::move(steps)};
}

}  // namespace halvorn::testing
