/*
 * Checks modelSelectionCapture, which returns what the first capture group of
 * ModelSelectionExtractor::pattern finds, against that pattern run by ICU's regex engine. A table
 * of texts is checked against both the function and the reference, so a wrong expectation is
 * caught too. 40000 random texts built from the pattern's trigger pieces must agree with the
 * reference. Texts of about 2 MiB, built to make a backtracking engine slow, must finish with the
 * result their small forms give.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "transcript/ModelSelection.h"
#include "transcript/ModelSelectionMatcher.h"

namespace halvorn {
namespace {

// The expression run by ICU's backtracking engine: the reference on small inputs.
class ReferenceExpression {
public:
    // The pattern is compiled once and reused by every capture call; the matcher is built only
    // when compiling succeeded.
    ReferenceExpression() {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        // ICU's read-only aliasing constructor: the UnicodeString points at the pattern's UTF-16
        // data rather than copying it. The length is given because the data is not terminated.
        const icu::UnicodeString source(false, ModelSelectionExtractor::pattern.data(),
                                        static_cast<int32_t>(ModelSelectionExtractor::pattern.size()));
        pattern_.reset(icu::RegexPattern::compile(source, 0, parseError, status));
        if (U_SUCCESS(status)) matcher_.reset(pattern_->matcher(status));
        // A failed compile is reported here as a test failure.
        EXPECT_TRUE(U_SUCCESS(status) && matcher_);
    }

    std::optional<std::string> capture(std::string_view text) {
        // fromUTF8 replaces invalid byte sequences with U+FFFD, which the table's "\xff\xfe" case
        // relies on. The text is kept in a member because the matcher refers to the string it was
        // reset with.
        input_ = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        UErrorCode status = U_ZERO_ERROR;
        matcher_->reset(input_);
        // Nothing is returned when there is no match, on an ICU error, or when group 1 took no
        // part in the match (its start is negative).
        if (!matcher_->find(status) || U_FAILURE(status) || matcher_->start(1, status) < 0) return std::nullopt;
        std::string out;
        matcher_->group(1, status).toUTF8String(out);
        return out;
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
    icu::UnicodeString input_;
};

// Builds the large texts, e.g. the 21-byte "Model Selection from " repeated big / 21 times.
std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ModelSelectionMatcherTest, CapturesWhatTheExpressionCaptures) {
    ReferenceExpression reference;
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"Model Selection from Gemini 3 Pro (High) to Claude Sonnet 4.5 (Thinking).", "Claude Sonnet 4.5 (Thinking)"},
        {"Model Selection from A to B. Then Model Selection from B to C.", "B"},
        {"Model Selection from A to B to C.", "B to C"},
        {"Model Selection from A\n to B", "B"},            // the space before "to" may cross lines
        {"Model Selection from A\nx to B", std::nullopt},  // the old model may not
        {"Model Selection\n\tfrom\n A to B", "B"},
        {"Model Selection from   to X.", "X"},  // the old model taken from the space run
        {"Model Selection from  to X.", std::nullopt},
        {"Model Selection from A to  \u2028", " "},  // the capture starting inside the run
        {"Model Selection from A to Zeta\r\nrest", std::nullopt},
        {"Model Selection from A to Zeta\r\n", "Zeta"},  // "$" before a final line break
        {"Model Selection from A to Zeta\u2028", "Zeta"},
        {"Model Selection from A to Zeta\u2028x", std::nullopt},
        {"Model Selection from A to Zeta.<b>", "Zeta"},
        {"Model Selection from A to x.y</USER_SETTINGS_CHANGE>", "x.y"},
        {"Model Selection'\u00a0from\u3000A\u2003to\u0085B", "B"},            // Unicode spaces count
        {"Model Selection from A to \xff\xfe.", "\xef\xbf\xbd\xef\xbf\xbd"},  // invalid bytes read as U+FFFD
        {"Model Selection from A to B\x0b", "B"},
        {"Model Selection from A to \x0b", std::nullopt},
        {"Model Selection from \U0001F600 to \U0001F601.", "\U0001F601"},
        {"Model Selection Model Selection from A to B", "B"},
        {"Model Selection from Model Selection from A to B", "B"},
        {"Model Selectionfrom A to B", std::nullopt},
        {"", std::nullopt},
    };
    // The first check tests the function; the second tests the expected value itself against ICU.
    for (const auto& c : cases) {
        EXPECT_EQ(modelSelectionCapture(c.text), c.expected) << c.text;
        EXPECT_EQ(reference.capture(c.text), c.expected) << "the table itself is wrong: " << c.text;
    }
}

// Random texts built from the pieces the expression reacts to, compared with the reference.
TEST(ModelSelectionMatcherTest, AgreesWithTheExpressionOnRandomTexts) {
    ReferenceExpression reference;
    const std::vector<std::string> pieces = {
        "Model Selection",
        "`",
        "'",
        "\"",
        " ",
        "  ",
        "\t",
        "\n",
        "\r",
        "\r\n",
        "\x0b",
        "\x0c",
        "\u0085",
        "\u2028",
        "\u2029",
        "\u00a0",
        "\u3000",
        "from",
        "to",
        "t",
        "o",
        "x",
        "A",
        ".",
        "<",
        "</USER_SETTINGS_CHANGE>",
        "4.5",
        "\U0001F600",
        "\xff",
        "fro",
        "m",
        " to ",
        " from ",
    };
    // With a fixed seed, the 40000 texts are the same on each run.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 24);
    for (int i = 0; i < 40000; ++i) {
        // Every text contains a switch start; a third of them also get a random piece before it,
        // so the match does not always begin at offset 0.
        std::string text = "Model Selection";
        for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
        if (i % 3 == 0) text = pieces[piece(random)] + text;
        // PrintToString escapes control characters and invalid bytes in the failure message.
        ASSERT_EQ(modelSelectionCapture(text), reference.capture(text)) << testing::PrintToString(text);
    }
}

// Texts that keep a backtracking engine busy for minutes at these sizes finish, with the result
// the expression gives on their small forms.
TEST(ModelSelectionMatcherTest, RepeatedStartsOfASwitchFinish) {
    // 2 << 20 is 2097152 bytes. Each case divides it by its repeated unit's length (21, 2022, 23,
    // 25 or 5) to stay near 2 MiB. These cases are not run through the reference.
    const size_t big = size_t{2} << 20;
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {repeat("Model Selection from ", big / 21), std::nullopt},
        {"Model Selection from x" + std::string(big, ' '), std::nullopt},
        {"Model Selection from a" + repeat(" to b", big / 5) + "\rx", std::nullopt},
        {repeat("Model Selection from x" + std::string(2000, ' '), big / 2022), std::nullopt},
        {repeat("Model Selection from ", big / 21) + "A to B.", "B"},
        {repeat("Model Selection from A\n", big / 23) + "Model Selection from A to B", "B"},
        {"Model Selection from " + std::string(big, ' ') + "to X.", "X"},
        {repeat("Model Selection from a to", big / 25), std::nullopt},
    };
    // Only the first 60 bytes of a text are printed on failure.
    for (const auto& c : cases) EXPECT_EQ(modelSelectionCapture(c.text), c.expected) << c.text.substr(0, 60);
}

}  // namespace
}  // namespace halvorn
