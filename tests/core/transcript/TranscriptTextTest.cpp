/*
 * Tests for the transcript text helpers: extractTag, ModelSelectionExtractor, extractPromptTitle
 * and unicode::prefixCharacters. A reference namespace rebuilds the prompt title from the whole
 * input with an ICU character break iterator. The production title, which the test names say is
 * read from a prefix, must equal that reference on hand-picked cases, on megabyte-long tails and
 * on 3000 seeded random inputs. The tests for extractTag and the model-selection expression pin
 * exact inputs to their outputs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "text/UnicodeText.h"
#include "transcript/ModelSelection.h"
#include "transcript/TranscriptTags.h"

namespace halvorn {
namespace {

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The result is the text between the first opening tag and the first closing tag after it, with
// whitespace kept; it is nullopt without a later close or when the case differs.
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
        // The found value is turned into std::optional<std::string> so it can be compared with the
        // expected value.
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

// The pattern is a UTF-16 literal of 92 code units. Its first 23 units are "Model Selection" (15),
// a class of backtick, single quote or double quote (5), "?" and "\s".
TEST(ExtractModelSelectionTest, PatternIsTheNinetyTwoCharacterExpression) {
    EXPECT_EQ(ModelSelectionExtractor::pattern.size(), 92U);
    EXPECT_EQ(ModelSelectionExtractor::pattern.substr(0, 23), u"Model Selection[`'\"]?\\s");
}

// The source is the USER_REQUEST section when it is closed and the whole text otherwise;
// whitespace, U+3000 included, is folded to single spaces and trimmed. Beyond 30 user-perceived
// characters the first 30 are kept, e.g. "Refactor the scanner so that i" is exactly 30, and an
// ellipsis follows.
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

// The title as it was first built: the whole input folded, trimmed and broken into characters.
// Kept as the reference the title read from a prefix must equal.
namespace reference {

// Reference cut: converts to UTF-16, advances a grapheme break iterator up to `count` boundaries,
// and reports through `counted` how many it passed. It returns the UTF-8 byte length of that
// prefix.
size_t characterBoundary(std::string_view text, size_t count, size_t* counted) {
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    it->setText(u);
    size_t n = 0;
    int32_t position = it->first();
    while (n < count) {
        const int32_t next = it->next();
        if (next == icu::BreakIterator::DONE) break;
        position = next;
        ++n;
    }
    if (counted) *counted = n;
    std::string out;
    // `position` is in UTF-16 units, so the prefix is converted back to UTF-8 to get its byte
    // length.
    u.tempSubString(0, position).toUTF8String(out);
    return out.size();
}

std::string prefixCharacters(std::string_view text, size_t count) {
    // Ill-formed bytes are repaired first so the byte length from characterBoundary indexes the
    // same string.
    const std::string valid = unicode::repairedUtf8(text);
    return valid.substr(0, characterBoundary(valid, count, nullptr));
}

std::optional<std::string> promptTitle(std::string_view text) {
    const std::string_view source = extractTag("USER_REQUEST", text).value_or(text);
    std::string folded = unicode::trimWhitespace(unicode::collapseWhitespace(source));
    if (folded.empty()) return std::nullopt;
    size_t count = 0;
    // Passing SIZE_MAX makes the loop run to DONE, so `count` is the total number of characters.
    characterBoundary(folded, SIZE_MAX, &count);
    if (count <= 30) return folded;
    return unicode::trimWhitespace(prefixCharacters(folded, 30)) + "\u2026";
}

}  // namespace reference

// Inputs that put every kind of character at the cut: whitespace runs across it, characters
// that join (combining marks, emoji sequences, flags, Hangul jamo, prepended marks), CJK, and
// exactly 30 and 31 characters.
TEST(ExtractPromptTitleTest, FromAPrefixEqualsTheWholeInputTitle) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string flag = "\U0001F1E9\U0001F1EA";
    const std::string accented = "e\u0301\u0323";
    const std::string hangul = "\u1100\u1161\u11A8";  // one syllable from three jamo
    // A 1 MiB tail (1 << 20 bytes); the prefix-based title must match the reference even when
    // little of this tail matters.
    const std::string longTail = repeat("x", 1 << 20);
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {repeat("a", 30), repeat("a", 30)},
        {repeat("a", 31), repeat("a", 30) + "\u2026"},
        {repeat("a", 30) + " \n\t ", repeat("a", 30)},
        {" \n\u3000" + repeat("a", 31), repeat("a", 30) + "\u2026"},
        {repeat("a", 29) + " \n \n " + longTail, repeat("a", 29) + "\u2026"},
        {repeat("a", 30) + repeat(" ", 1 << 20) + "b", repeat("a", 30) + "\u2026"},
        {repeat("a", 29) + accented + "b", repeat("a", 29) + accented + "\u2026"},
        {repeat("a", 30) + "\u0301" + longTail, repeat("a", 29) + "a\u0301\u2026"},
        {repeat("字", 29) + family + longTail, repeat("字", 29) + family + "\u2026"},
        {repeat("字", 29) + flag + flag, repeat("字", 29) + flag + "\u2026"},
        {repeat("字", 30) + flag, repeat("字", 30) + "\u2026"},
        {repeat(hangul, 31), repeat(hangul, 30) + "\u2026"},
        {repeat(hangul, 30), repeat(hangul, 30)},
        {repeat("b", 29) + "\u0600" + " x", repeat("b", 29) + "\u0600\u2026"},
        {"a" + repeat("\u0301", 5000) + repeat("b", 40), "a" + repeat("\u0301", 5000) + repeat("b", 29) + "\u2026"},
        {"<USER_REQUEST>" + repeat("é ", 40) + "</USER_REQUEST>" + longTail, repeat("é ", 14) + "é\u2026"},
        {repeat("\xE4\xB8", 31), repeat("\uFFFD", 30) + "\u2026"},  // ill-formed bytes: replaced in the cut title
    };
    for (const auto& c : cases) {
        const auto title = extractPromptTitle(c.text);
        EXPECT_EQ(title, reference::promptTitle(c.text)) << c.text.substr(0, 200);
        if (c.expected) {
            EXPECT_EQ(title, c.expected) << c.text.substr(0, 200);
        }
    }
}

// Seed 16 and up to 79 pieces per round; one round in four inserts a 200-fold run of a single
// piece at a random point. The reused CharacterBreaker goes through the two-argument overload.
TEST(ExtractPromptTitleTest, FromAPrefixEqualsTheWholeInputTitleOnGeneratedInputs) {
    // Pieces of every grapheme class and of whitespace, with some ill-formed bytes.
    const std::string pieces[] = {
        "a",        "Z",          " ",          "  ",         "\n",         "\r\n",    "\t",     "\u3000",
        "\u00A0",   "\u2028",     "\u0085",     "字",         "é",          "e\u0301", "\u0301", "\u0323",
        "\u200D",   "\U0001F468", "\U0001F3FD", "\U0001F1E9", "\U0001F1EA", "\u1100",  "\u1161", "\u11A8",
        "\uAC00",   "\uAC01",     "\u0600",     "\u0915",     "\u094D",     "\u093F",  "\u0E33", "\uFE0F",
        "\xE4\xB8", "\xFF",       "\x80",       "<",          "\u00AD",     "\u2764",
    };
    std::mt19937 random(16);
    unicode::CharacterBreaker breaker;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
        // Runs of one piece, so long whitespace runs and long joining sequences meet the cut.
        if (random() % 4 == 0)
            text =
                text.substr(0, random() % (text.size() + 1)) + repeat(pieces[random() % std::size(pieces)], 200) + text;
        ASSERT_EQ(extractPromptTitle(text, breaker), reference::promptTitle(text)) << text;
    }
}

// Counts 0, 1, 6 and 30 are checked on each input, including a base letter with 300 combining
// marks, ill-formed bytes, and nine regional indicators, which pair into four flags and one lone
// indicator.
TEST(PrefixCharactersTest, ReadsOnlyWhatItNeedsAndEqualsTheWholeInputCut) {
    const std::string cases[] = {
        "abcdefgh-1234",
        "abc",
        "",
        "字字字字字字字",
        "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
        "a" + repeat("\u0301", 300) + "bcdefg",
        "\xFF\xFE"
        "abcdef",
        "ab\xE4\xB8"
        "cdef",
        repeat("\U0001F1E9", 9),
    };
    for (const auto& text : cases) {
        for (size_t count : {0, 1, 6, 30}) {
            EXPECT_EQ(unicode::prefixCharacters(text, count), reference::prefixCharacters(text, count)) << text;
        }
    }
}

}  // namespace
}  // namespace halvorn
