/*
 * Checks that LongLineReducer, fed a transcript line in pieces, yields a small line that
 * TranscriptLineParser turns into the same CachedTranscript as the whole line. readBothWays builds
 * both states. The fixed table covers duplicate keys, wrong types, number ranges, bad escapes and
 * UTF-8, trailing text and deep nesting, and a random test builds 30000 more lines from tokens. A
 * last test checks that long content is cut to a window yet still read from its start.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "transcript/LongLineReducer.h"
#include "transcript/TranscriptLineParser.h"

namespace halvorn {
namespace {

// The state a line leaves when decoded whole, and when streamed through the reducer in pieces of
// `piece` bytes and decoded as the small line it gives.
struct BothWays {
    // What parsing the full line gives.
    CachedTranscript whole;
    // What parsing the reducer's output gives. It is left default when finish returns nothing, so
    // the whole line must then leave its state default too.
    CachedTranscript streamed;
};

BothWays readBothWays(std::string_view line, size_t piece, TranscriptLineParser& parser) {
    BothWays result;
    parser.parseUnpaddedMarkedLine(line, result.whole);
    LongLineReducer reducer;
    // substr clamps the last piece, so a 10-byte line in pieces of 7 is fed as 7 then 3 bytes.
    for (size_t at = 0; at < line.size(); at += piece) {
        // A false from feed ends the feeding early; the rest of the line is never given, and
        // finish still decides the outcome.
        if (!reducer.feed(line.substr(at, piece))) break;
    }
    // The parser is shared across calls; each call writes into the fresh state of this result.
    if (const auto small = reducer.finish()) parser.parseUnpaddedMarkedLine(*small, result.streamed);
    return result;
}

TEST(LongLineReducerTest, SmallLineMeansWhatTheWholeLineMeans) {
    TranscriptLineParser parser;
    // The last two lines nest arrays 1024 and 1023 levels deep, so a depth limit near there is met
    // on both sides.
    const std::vector<std::string> lines = {
        R"({"step_index":7,"status":"DONE","created_at":"2025-01-31T12:00:00.250Z","input_tokens":1200,"cache_read_tokens":30000,"output_tokens":300,"other":{"deep":[1,2,{"x":"y"}]}})",
        R"({"type":"USER_INPUT","content":"<USER_SETTINGS_CHANGE>Model Selection from A to Claude Sonnet 4.5 (Thinking).</USER_SETTINGS_CHANGE><USER_REQUEST>Fix\n the \"scanner\" \u00e9\ud83d\ude00</USER_REQUEST>"})",
        R"({"input_tokens":5,"input_tokens":9})",  // the first value of a key counts
        R"({"input_tokens":"5"})",                 // wrong type: unreadable
        R"({"input_tokens":[5]})",
        R"({"input_tokens":{"a":5}})",
        R"({"input_tokens":3.0,"output_tokens":1e3})",  // integral numbers in other forms
        R"({"input_tokens":3.5})",
        R"({"input_tokens":9223372036854775808})",   // beyond int64
        R"({"input_tokens":18446744073709551616})",  // beyond what the decoder reads at all
        R"({"input_tokens":1,"x":1e400})",           // out of range anywhere
        R"({"input_tokens":1,"x":-9223372036854775809})",
        R"({"input_tokens":null,"output_tokens":2,"status":null})",
        R"({"input_tokens":1,"x":"\ud800"})",  // a lone surrogate anywhere
        R"({"input_tokens":1,"x":"\udc00"})",
        R"({"input_tokens":1,"x":"\q"})",
        R"({"input_tokens":1,"x":"tab	inside"})",
        "{\"input_tokens\":1,\"x\":\"\xff\"}",          // invalid UTF-8
        "{\"input_tokens\":1,\"x\":\"\xed\xa0\x80\"}",  // an encoded surrogate
        "{\"input_tokens\":1,\"x\":\"\xc0\xaf\"}",      // an overlong form
        R"({"input_tokens":1,} )",
        R"({"input_tokens":1} x)",
        R"({"input_tokens":01})",
        R"({"input_tokens":-})",
        R"([{"input_tokens":1}])",
        R"(  {"\u0069nput_tokens":4, "type" : "USER_INPUT" , "content":"\u003cUSER_REQUEST>t\u0000</USER_REQUEST>"}  )",
        R"({"input_tokens":1,"nested":{"input_tokens":2,"step_index":9}})",
        R"({"input_tokens":tru})",
        R"({"input_tokens":1,"b":true,"c":false,"d":null})",
        R"({"input_tokens":1)",
        "{\"input_tokens\":1,\"x\":" + std::string(1024, '[') + std::string(1024, ']') + "}",
        "{\"input_tokens\":1,\"x\":" + std::string(1023, '[') + std::string(1023, ']') + "}",
    };
    for (const auto& line : lines) {
        // Pieces of 1 and 7 bytes put cuts inside keys, escapes, numbers and multibyte characters;
        // the line's own size feeds it at once.
        for (const size_t piece : {size_t{1}, size_t{7}, line.size()}) {
            const BothWays both = readBothWays(line, piece, parser);
            EXPECT_EQ(both.streamed, both.whole) << line.substr(0, 120) << " in pieces of " << piece;
        }
    }
}

// Random lines made of the pieces the decoder and the parser react to.
TEST(LongLineReducerTest, AgreesWithTheDecoderOnRandomLines) {
    TranscriptLineParser parser;
    // Each piece is a token, key, value or byte sequence that changes how the line decodes,
    // including lone high and low surrogate escapes and an invalid byte.
    const std::vector<std::string> pieces = {
        "{",
        "}",
        "[",
        "]",
        ",",
        ":",
        " ",
        "\"",
        "\"input_tokens\"",
        "\"output_tokens\"",
        "\"step_index\"",
        "\"type\"",
        "\"USER_INPUT\"",
        "\"content\"",
        "\"status\"",
        "\"DONE\"",
        "\"created_at\"",
        "\"2025-01-31T12:00:00Z\"",
        "1",
        "-2",
        "3.0",
        "1e2",
        "99999999999999999999",
        "true",
        "null",
        "\\",
        "\\u00e9",
        "\\ud83d",
        "\\ude00",
        "\\n",
        "\xc3\xa9",
        "\xff",
        "x",
        "<USER_REQUEST>",
        "</USER_REQUEST>",
    };
    // A fixed seed makes every run build the same 30000 lines, so a failure can be replayed.
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    for (int i = 0; i < 30000; ++i) {
        // Every line opens with a readable input_tokens, then takes 0 to 15 random pieces; the
        // closing brace is added only half the time.
        std::string line = "{\"input_tokens\":1";
        for (int n = static_cast<int>(random() % 16); n > 0; --n) line += pieces[pick(random)];
        if (random() % 2) line += "}";
        // Piece sizes run from 1 to 5 bytes.
        const BothWays both = readBothWays(line, 1 + random() % 5, parser);
        ASSERT_EQ(both.streamed, both.whole) << line;
    }
}

TEST(LongLineReducerTest, LongContentIsReadFromItsStart) {
    TranscriptLineParser parser;
    const std::string content =
        "<USER_SETTINGS_CHANGE>Model Selection from A to Zeta X.</USER_SETTINGS_CHANGE>"
        "<USER_REQUEST>Summarize this long paste please" +
        std::string(3000, 'z') + "</USER_REQUEST>";
    // Content beyond 130 bytes is not kept in the small line.
    LongLineReducer reducer(/*contentWindowBytes=*/130);
    ASSERT_TRUE(reducer.feed(R"({"type":"USER_INPUT","output_tokens":3,"content":")" + content + "\"}"));
    const auto small = reducer.finish();
    ASSERT_TRUE(small.has_value());
    // The 3000-byte paste is dropped: 200 bytes is far under the fed line's length.
    EXPECT_LT(small->size(), 200U);
    CachedTranscript state;
    parser.parseUnpaddedMarkedLine(*small, state);
    // The settings change lies inside the window, so the model is read whole.
    EXPECT_EQ(state.currentModel, ModelName("Zeta X"));
    // The request closes beyond the window: it is taken to end there.
    EXPECT_EQ(state.title, SharedString("Summarize this long paste plea…"));
    ASSERT_EQ(state.steps.size(), 1U);
    // A key before the content still counts even though the content is cut.
    EXPECT_EQ(state.steps[0].outputTokens, 3);
}

}  // namespace
}  // namespace halvorn
