#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

// Unicode helpers over UTF-8 text, backed by ICU.
namespace halvorn::unicode {

// Trims White_Space characters (line breaks included) at both ends.
std::string trimWhitespace(std::string_view text);

// Replaces every run of White_Space characters with one space.
std::string collapseWhitespace(std::string_view text);

// Full Unicode lower-casing.
std::string lowercased(std::string_view text);

// The first `count` user-perceived characters (of the text with invalid bytes replaced). Reads
// the text only as far as it needs to.
std::string prefixCharacters(std::string_view text, size_t count);

// The result of CharacterBreaker::cut.
struct CharacterCut {
    size_t bytes = 0;   // length of the first `count` characters
    bool more = false;  // further characters follow them

    bool operator==(const CharacterCut&) const = default;
};

// Finds where the first user-perceived characters of a text end. Holds a character iterator,
// made on first need and reused: making one costs far more than breaking a title's worth of text.
class CharacterBreaker {
public:
    CharacterBreaker();
    ~CharacterBreaker();
    CharacterBreaker(const CharacterBreaker&) = delete;
    CharacterBreaker& operator=(const CharacterBreaker&) = delete;

    // Where the first `count` characters of the valid UTF-8 `text` end, and whether more follow.
    // With `complete` false, `text` is only the start of a longer text: the answer is absent
    // unless a whole further character is seen after the first `count`, since what follows may
    // still join the last one.
    std::optional<CharacterCut> cut(std::string_view text, size_t count, bool complete);

private:
    std::unique_ptr<icu::BreakIterator> iterator_;
    bool unavailable_ = false;  // no break data: code points stand in for characters
};

// Replaces every run of White_Space characters with one space and drops the runs at both ends,
// like trimWhitespace(collapseWhitespace(text)), a piece at a time: a caller that needs only the
// start of a long text stops early.
class WhitespaceFolder {
public:
    explicit WhitespaceFolder(std::string_view text) : text_(text) {}

    // Appends at least `bytes` more folded bytes to `out`, or all that is left. Returns whether the
    // folded text is now complete.
    bool appendTo(std::string& out, size_t bytes);

private:
    std::string_view text_;
    size_t position_ = 0;
    bool started_ = false;       // some text was appended
    bool pendingSpace_ = false;  // a run was met after some text: a space, if text follows
};

// The columns a terminal gives `text`: two for each wide or fullwidth character (East Asian
// Width W or F, as CJK ideographs), none for a combining mark or a control, one for the rest.
size_t displayWidth(std::string_view text);

// The longest start of `text` that takes at most `columns` columns, whole code points only.
std::string_view prefixOfWidth(std::string_view text, size_t columns);

// Whether `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Invalid byte sequences replaced with U+FFFD; valid text is returned unchanged.
std::string repairedUtf8(std::string_view bytes);

}  // namespace halvorn::unicode
