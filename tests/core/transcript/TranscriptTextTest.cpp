#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "transcript/ModelSelection.h"
#include "transcript/TranscriptTags.h"

namespace halvorn {
namespace {

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ExtractTagTest, FindsTheFirstSectionUnchanged) {
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"a<T> body \n</T>b", " body \n"},      {"<T></T>", ""},
        {"<T>first</T><T>second</T>", "first"}, {"</T>x<T>y</T>", "y"},  // a close before the open does not count
        {"<T>never closed", std::nullopt},      {"no tags", std::nullopt},
        {"<t>lower</t>", std::nullopt},  // case-sensitive
    };
    for (const auto& c : cases) {
        const auto found = extractTag("T", c.text);
        EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.expected) << c.text;
    }
}

TEST(ExtractModelSelectionTest, ReadsTheSwitchTheWayTheExpressionDoes) {
    ModelSelectionExtractor extractor;
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        // The period inside 4.5 does not end the capture; the humanized name is kept.
        {"<USER_SETTINGS_CHANGE>Model Selection from Gemini 3 Pro (High) to Claude Sonnet 4.5 (Thinking)."
         "</USER_SETTINGS_CHANGE>",
         "Claude Sonnet"},
        {"Model Selection from Alpha to Zeta 1.5 Max", "Zeta 1.5 Max"},
        {"Model Selection from Alpha to Zeta X.\nlater text", "Zeta X"},
        {"Model Selection from Alpha to Zeta X.<more>", "Zeta X"},
        {"Model Selection from Alpha to Zeta X</USER_SETTINGS_CHANGE>", "Zeta X"},
        {"Model Selection` from Alpha to Zeta X\nrest", "Zeta X"},
        {"Model Selection\" from Alpha to Zeta X", "Zeta X"},
        {"Model Selection from A to B. Then Model Selection from B to C.", "B"},
        {"Model Selection from A to none", "Auto"},
        // Inside the section only, when there is one.
        {"Model Selection from A to B <USER_SETTINGS_CHANGE>nothing</USER_SETTINGS_CHANGE>", std::nullopt},
        {"model selection from A to B", std::nullopt},
        {"Model Selection from A", std::nullopt},
        // "." does not cross a carriage return and "$" only anchors at the very end.
        {"Model Selection from A to Zeta\r\nrest", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(extractor.extractModelSelection(c.text), c.expected) << c.text;
}

TEST(ExtractModelSelectionTest, PatternIsTheNinetyTwoCharacterExpression) {
    EXPECT_EQ(ModelSelectionExtractor::pattern.size(), 92U);
    EXPECT_EQ(ModelSelectionExtractor::pattern.substr(0, 23), u"Model Selection[`'\"]?\\s");
}

TEST(ExtractPromptTitleTest, FoldsWhitespaceAndCutsAtThirtyCharacters) {
    const std::string fifty = "Refactor the scanner\nso that it reads\r\nonly appended bytes, ok";
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one user-perceived character
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"<USER_REQUEST>  Fix the\n\tbuild  </USER_REQUEST>", "Fix the build"},
        {"<USER_REQUEST>" + fifty + "</USER_REQUEST>", "Refactor the scanner so that i\u2026"},
        {"<USER_REQUEST>" + repeat("字", 30) + "</USER_REQUEST>", repeat("字", 30)},
        {"<USER_REQUEST>" + repeat("字", 35) + "</USER_REQUEST>", repeat("字", 30) + "\u2026"},
        {repeat(family, 31), repeat(family, 30) + "\u2026"},
        {"\u3000全角\u3000空白\u3000", "全角 空白"},
        // The cut ends in a space, which is trimmed before the ellipsis.
        {repeat("a", 29) + " bcdef", repeat("a", 29) + "\u2026"},
        {"<USER_REQUEST> \n\t </USER_REQUEST>", std::nullopt},
        {"", std::nullopt},
        // An open tag without its close: the whole text is the source.
        {"<USER_REQUEST>hello", "<USER_REQUEST>hello"},
    };
    for (const auto& c : cases) EXPECT_EQ(extractPromptTitle(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace halvorn
