/*
 * Checks findLineFeedOrMarker, which looks through a byte range for the first line feed or
 * complete marker and reports which of the two it found. Every search variant the CPU supports is
 * compared with a plain byte-by-byte reference on randomly built text, over many start and end
 * offsets. A second test checks containsMarker over whole strings.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "transcript/TranscriptMarkers.h"

namespace halvorn {
namespace {

// The plain definition: the first line feed or whole marker, byte by byte.
MarkerHit reference(const char* begin, const char* end) {
    // At each position the line feed is tested before the markers, so the result is the earliest
    // position holding either.
    for (const char* p = begin; p < end; ++p) {
        if (*p == '\n') return {p, false};
        for (const std::string_view marker : {inputTokensMarker, outputTokensMarker, userInputMarker}) {
            // The length check keeps a marker cut off by the range end from matching.
            if (static_cast<size_t>(end - p) >= marker.size() && std::string_view(p, marker.size()) == marker) {
                return {p, true};
            }
        }
    }
    // If nothing is found, the result is the end with isMarker false.
    return {end, false};
}

TEST(TranscriptMarkersTest, AgreesWithTheByteByByteSearchAtEveryAlignment) {
    // Text full of near misses: quotes followed by the markers' second letters, cut markers.
    const std::string pieces[] = {"\"input_tokens\"",
                                  "\"output_tokens\"",
                                  "\"USER_INPUT\"",
                                  "\"input_token\"",
                                  "\"output_tokenz\"",
                                  "\"USER_INPUT",
                                  "\"i",
                                  "\"o",
                                  "\"U",
                                  "\"",
                                  "\n",
                                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                  "\"\xe9\x95\xbf\"",
                                  "\"\x85i",
                                  "\\\"input_tokens\\\""};
    std::vector<MarkerSearch> searches;
    // Only the variants the running CPU supports are compared, so the coverage depends on the
    // machine.
    for (const auto search : {MarkerSearch::scalar, MarkerSearch::sse2, MarkerSearch::avx2, MarkerSearch::avx512}) {
        if (markerSearchSupported(search)) searches.push_back(search);
    }
    // A fixed seed makes every failure reproducible.
    std::mt19937 random(12345);
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            const auto& piece = pieces[random() % std::size(pieces)];
            // Sometimes only a prefix, so markers end exactly at a range end.
            text += random() % 4 == 0 ? piece.substr(0, random() % (piece.size() + 1)) : piece;
        }
        // Starts advance by 1 to 7 bytes. Each start is paired with the full end and with the
        // midpoint of what remains, and an empty range occurs when the start equals the text size.
        for (size_t from = 0; from <= text.size(); from += 1 + random() % 7) {
            for (size_t to : {text.size(), text.size() - (text.size() - from) / 2}) {
                // A copy of exactly the range, so reading past it would be caught by the sanitizers.
                const std::vector<char> range(text.begin() + static_cast<ptrdiff_t>(from),
                                              text.begin() + static_cast<ptrdiff_t>(to));
                const char* b = range.data();
                const char* e = b + range.size();
                const MarkerHit want = reference(b, e);
                for (const MarkerSearch search : searches) {
                    const MarkerHit got = findLineFeedOrMarker(search, b, e);
                    // Positions are compared as offsets from the range start, because each variant
                    // returns pointers into the same copy.
                    ASSERT_EQ(got.position - b, want.position - b)
                        << static_cast<int>(search) << ": " << text << " from " << from << " to " << to;
                    ASSERT_EQ(got.isMarker, want.isMarker) << static_cast<int>(search) << ": " << text;
                }
            }
        }
    }
}

// Unlike the range search, containsMarker goes past line feeds. The expectations show that a
// marker counts only with its closing quote: an "input_tokens_" key and an unclosed "input_tokens
// are not hits.
TEST(TranscriptMarkersTest, ContainsMarkerLooksPastLineFeeds) {
    EXPECT_TRUE(containsMarker("{\"type\":\"USER_INPUT\"}"));
    EXPECT_TRUE(containsMarker("a\nb\n" + std::string(100, 'x') + "\"output_tokens\""));
    EXPECT_FALSE(containsMarker("{\"cache_read_tokens\":1,\"input_tokens_\":2}"));
    EXPECT_FALSE(containsMarker("\"input_tokens"));
    EXPECT_FALSE(containsMarker(""));
}

}  // namespace
}  // namespace halvorn
