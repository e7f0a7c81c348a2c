/*
 * Checks how TranscriptLineParser folds single transcript lines into a CachedTranscript: which
 * lines become StepUsage entries, how repeated and missing step indices are handled, how step
 * time, token counts, model and title are read, and which lines leave no trace. Most tests feed
 * lines in order through the fixture's parse helper into one shared state, so later lines see what
 * earlier ones recorded. The table-driven tests give each case a fresh CachedTranscript so that no
 * case inherits seen indices or counters from another.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/Instant.h"
#include "transcript/CachedTranscript.h"
#include "transcript/TranscriptLineParser.h"

namespace halvorn {
namespace {

// Dereferenced without a check. It is the fallback time the tests expect for a step whose
// created_at is absent or unreadable.
const Instant kFileTime = *parseIso8601("2025-02-01T00:00:00Z");

class TranscriptLineParserTest : public ::testing::Test {
protected:
    // Presetting the file time is what lets the tests compare fallback timestamps against
    // kFileTime.
    TranscriptLineParserTest() { state.lastModifiedAt = kFileTime; }

    // Every call goes through the same parser and state, so the order of calls within a test
    // matters.
    void parse(const std::string& line) { parser.parseLine(line, state); }

    TranscriptLineParser parser;
    CachedTranscript state;
};

// Plain concatenation: content must already be JSON-escaped, which is why callers write \\n to get
// a JSON escape rather than a raw line feed.
std::string userInput(const std::string& content) { return R"({"type":"USER_INPUT","content":")" + content + R"("})"; }

TEST_F(TranscriptLineParserTest, TokenLineAddsOneStepOnce) {
    const std::string line =
        R"({"type":"PLANNER_RESPONSE","step_index":7,"status":"DONE","created_at":"2025-01-31T12:34:56Z",)"
        R"("input_tokens":1200,"cache_read_tokens":30000,"output_tokens":300,"other":{"nested":[1,2]}})";
    parse(line);
    parse(line);  // the same index again adds nothing
    ASSERT_EQ(state.steps.size(), 1U);
    // "Auto" is the model when no USER_INPUT line has switched it. The unknown nested "other"
    // field does not spoil the line.
    EXPECT_EQ(state.steps[0], (StepUsage{7, *parseIso8601("2025-01-31T12:34:56Z"), 1200, 30000, 300, "Auto"}));
    // This recorded index is what turns the second parse of the same line into a no-op.
    EXPECT_TRUE(state.seenStepIndices.contains(7));
}

// The RUNNING line is not recorded, since the expected values are 50 and 60. The DONE line is
// recorded. The third line has no status and would be accepted, but index 3 is already seen.
TEST_F(TranscriptLineParserTest, FirstAcceptedLineOfAnIndexWins) {
    parse(R"({"step_index":3,"status":"RUNNING","input_tokens":1,"output_tokens":1})");
    parse(R"({"step_index":3,"status":"DONE","input_tokens":50,"output_tokens":60})");
    parse(R"({"step_index":3,"input_tokens":999,"output_tokens":999})");
    ASSERT_EQ(state.steps.size(), 1U);
    EXPECT_EQ(state.steps[0].inputTokens, 50);
    EXPECT_EQ(state.steps[0].outputTokens, 60);
}

// An absent or null step_index draws a synthetic index, counting down from -1000001. The PENDING
// line is rejected before it draws one, so the counter ends at 2, not 3.
TEST_F(TranscriptLineParserTest, LinesWithoutIndexGetSyntheticOnes) {
    parse(R"({"input_tokens":1})");
    parse(R"({"step_index":null,"output_tokens":2})");
    parse(R"({"status":"PENDING","output_tokens":2})");  // not counted, takes no index
    ASSERT_EQ(state.steps.size(), 2U);
    EXPECT_EQ(state.steps[0].stepIndex, -1000001);
    EXPECT_EQ(state.steps[1].stepIndex, -1000002);
    EXPECT_EQ(state.syntheticStepCounter, 2);
    // An explicit index equal to a synthetic one is a duplicate.
    parse(R"({"step_index":-1000002,"output_tokens":2})");
    EXPECT_EQ(state.steps.size(), 2U);
}

// Worked cases: ".250" adds 0.25 s. "20:00+08:00" is 12:00Z. "12:00-01:30" is 13:30Z. Null, empty,
// a word and a space instead of 'T' all fall back to the file time.
TEST_F(TranscriptLineParserTest, StepTimeComesFromCreatedAtOrTheFile) {
    const struct {
        std::string createdAt;  // the JSON value, written out
        Instant expected;
    } cases[] = {
        {R"("2025-01-31T12:00:00.250Z")", *parseIso8601("2025-01-31T12:00:00Z") + 0.25},
        {R"("2025-01-31T20:00:00+08:00")", *parseIso8601("2025-01-31T12:00:00Z")},
        {R"("2025-01-31T12:00:00.123456789-01:30")", *parseIso8601("2025-01-31T13:30:00Z") + 0.123456789},
        {"null", kFileTime},
        {R"("")", kFileTime},
        {R"("yesterday")", kFileTime},
        {R"("2025-01-31 12:00:00Z")", kFileTime},
    };
    for (const auto& c : cases) {
        CachedTranscript fresh;
        fresh.lastModifiedAt = kFileTime;
        // Each case gets its own state, because every line here lacks a step_index and would
        // otherwise draw a different synthetic index.
        parser.parseLine(R"({"created_at":)" + c.createdAt + R"(,"output_tokens":5})", fresh);
        ASSERT_EQ(fresh.steps.size(), 1U) << c.createdAt;
        // The tolerance absorbs the rounding of fractional seconds such as .123456789 when they
        // are added to a double.
        EXPECT_NEAR(fresh.steps[0].timestamp.secondsSinceReferenceDate, c.expected.secondsSinceReferenceDate, 1e-6)
            << c.createdAt;
    }
    // A line with no created_at key at all takes the file time too.
    parse(R"({"output_tokens":5})");
    EXPECT_EQ(state.steps.at(0).timestamp, kFileTime);
}

TEST_F(TranscriptLineParserTest, ReadsIntegersStrictly) {
    const struct {
        std::string line;
        bool recorded;
        int64_t input;
    } cases[] = {
        {R"({"input_tokens":3.0})", true, 3},
        {R"({"input_tokens":1e3})", true, 1000},
        {R"({"input_tokens":-0.0})", true, 0},
        {R"({"input_tokens":9223372036854775807})", true, INT64_MAX},
        {R"({"input_tokens":null,"output_tokens":4})", true, 0},
        {R"({"input_tokens":3.5})", false, 0},
        {R"({"input_tokens":"12"})", false, 0},
        {R"({"input_tokens":true})", false, 0},
        {R"({"input_tokens":[1]})", false, 0},
        {R"({"input_tokens":9223372036854775808})", false, 0},
        {R"({"input_tokens":1e19})", false, 0},
        {R"({"input_tokens":1,"step_index":1.5})", false, 0},
        {R"({"input_tokens":1,"cache_read_tokens":{}})", false, 0},
        // A read string field with another type spoils the whole line too.
        {R"({"input_tokens":1,"status":1})", false, 0},
        {R"({"input_tokens":1,"created_at":20250131})", false, 0},
        {R"({"input_tokens":1,"type":["USER_INPUT"]})", false, 0},
        {R"({"input_tokens":1,"content":false})", false, 0},
    };
    // A fresh state per case keeps one case's synthetic index from affecting the next.
    for (const auto& c : cases) {
        CachedTranscript fresh;
        parser.parseLine(c.line, fresh);
        ASSERT_EQ(fresh.steps.size(), c.recorded ? 1U : 0U) << c.line;
        if (c.recorded) {
            EXPECT_EQ(fresh.steps[0].inputTokens, c.input) << c.line;
        }
    }
}

// Each entry shows a separate reason for dropping: no marker at all, broken JSON, a top-level
// array or string, trailing text, upper-case key or lower-case type, invalid UTF-8, and a
// lowercase "done" status.
TEST_F(TranscriptLineParserTest, DropsLinesThatAreNotMarkedObjects) {
    const std::string dropped[] = {
        R"({"step_index":1,"cache_read_tokens":500})",  // no marker: never decoded
        R"({"step_index":1,"input_tokens":5)",          // marker, but not JSON
        R"(["input_tokens",5])",
        R"("input_tokens")",
        R"({"input_tokens":5} trailing)",
        R"({"INPUT_TOKENS":5,"type":"user_input"})",
        "{\"input_tokens\":5,\"content\":\"\xff\"}",  // not UTF-8
        R"({"step_index":1,"input_tokens":5,"status":"done"})",
    };
    for (const auto& line : dropped) parse(line);
    // The whole state must equal one that only had its file time set, so no counter, seen index,
    // title or model may have moved.
    EXPECT_EQ(state, [] {
        CachedTranscript untouched;
        untouched.lastModifiedAt = kFileTime;
        return untouched;
    }());
}

// The \r that a CRLF ending leaves at the end of the line must not make it invalid JSON.
TEST_F(TranscriptLineParserTest, CarriageReturnBeforeTheLineFeedIsHarmless) {
    parse("{\"step_index\":1,\"output_tokens\":9}\r");
    ASSERT_EQ(state.steps.size(), 1U);
    EXPECT_EQ(state.steps[0].outputTokens, 9);
}

// The switch on the line of step 1 already applies to step 1 itself, and it lasts until the next
// switch. The expected names show that the parsed name is shorter than the text after "to".
TEST_F(TranscriptLineParserTest, UserInputSwitchesTheModelForItsOwnAndLaterSteps) {
    parse(R"({"step_index":1,"input_tokens":10,"type":"USER_INPUT","content":"<USER_SETTINGS_CHANGE>)"
          R"(Model Selection from Gemini 3 Pro (High) to Claude Sonnet 4.5 (Thinking).</USER_SETTINGS_CHANGE>"})");
    parse(R"({"step_index":2,"output_tokens":5})");
    parse(userInput("Model Selection from Claude Sonnet to Gemini 3 Pro (High)"));
    parse(R"({"step_index":3,"output_tokens":5})");
    ASSERT_EQ(state.steps.size(), 3U);
    EXPECT_EQ(state.steps[0].modelName.str(), "Claude Sonnet");
    EXPECT_EQ(state.steps[1].modelName.str(), "Claude Sonnet");
    EXPECT_EQ(state.steps[2].modelName.str(), "Gemini 3");
    EXPECT_EQ(state.currentModel.str(), "Gemini 3");
    // Steps of the same model share one text.
    EXPECT_TRUE(state.steps[0].modelName.sharesTextWith(state.steps[1].modelName));
}

// A request of only spaces and escaped whitespace sets no title, and neither does a non-USER_INPUT
// line. The first real request sets the title, with its escaped line feed read as a space, and a
// later request leaves it unchanged. Lines without token counts add no steps.
TEST_F(TranscriptLineParserTest, TitleIsSetOnceFromTheFirstNonBlankRequest) {
    parse(userInput("<USER_REQUEST> \\n\\t </USER_REQUEST>"));
    EXPECT_FALSE(state.title);
    parse(R"({"type":"OTHER","content":"<USER_REQUEST>not a user input</USER_REQUEST>"})");
    EXPECT_FALSE(state.title);
    parse(userInput("<USER_REQUEST>Fix the\\nflaky test</USER_REQUEST>"));
    parse(userInput("<USER_REQUEST>Something else</USER_REQUEST>"));
    EXPECT_EQ(state.title, "Fix the flaky test");
    EXPECT_TRUE(state.steps.empty());
}

// Both lines contain the USER_INPUT marker, so both are decoded. A trailing space in type, or the
// marker as another key's value, does not count as a user input.
TEST_F(TranscriptLineParserTest, TypeMustBeExactlyUserInput) {
    parse(R"({"type":"USER_INPUT ","content":"Model Selection from A to Zeta"})");
    parse(R"({"type":"x","note":"USER_INPUT","content":"Model Selection from A to Zeta"})");
    EXPECT_EQ(state.currentModel.str(), "Auto");
    EXPECT_FALSE(state.title);
}

}  // namespace
}  // namespace halvorn
