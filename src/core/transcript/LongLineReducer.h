#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvorn {

// Reads a transcript line too long to decode in memory, piece by piece, and keeps only what a
// line is read for: the first value of each of the top-level keys the line parser reads. The
// result is a small JSON line that the parser decodes as it would have decoded the whole line;
// memory stays bounded whatever the line's length.
//
// The line is checked the way the in-memory decoder checks it (syntax, UTF-8, escapes, nesting
// up to 1024 levels, numbers within range), so a line that decoder refuses is refused here too.
// One documented difference: a string value is kept up to a window, so for a "content" longer
// than `contentWindowBytes` the title and the model switch are read from its first
// `contentWindowBytes` bytes. A USER_REQUEST section that closes beyond them is taken to end
// there (the title comes from its start); a USER_SETTINGS_CHANGE section that does counts as
// unclosed, so the switch is looked for in the whole window. Every other kept string is cut
// after 4 KiB, far beyond any value that could match what the parser looks for.
class LongLineReducer {
public:
    static constexpr size_t defaultContentWindowBytes = size_t{1} << 20;

    explicit LongLineReducer(size_t contentWindowBytes = defaultContentWindowBytes);

    // The next bytes of the line. False once the line is known to be unreadable: the rest need
    // not be fed.
    bool feed(std::string_view bytes);

    // The small line with the same meaning, or nothing when the line is not a readable JSON
    // object.
    std::optional<std::string> finish();

private:
    enum class Expect : uint8_t { value, keyOrEnd, key, colon, commaOrEnd, valueOrEnd, end };
    enum class Token : uint8_t { none, string, number, literal };

    bool step(unsigned char c);
    bool startValue(unsigned char c);
    bool afterValue();
    bool stringByte(unsigned char c);
    bool appendCodePoint(uint32_t codePoint);
    void appendKept(std::string_view bytes);
    void appendPlain(std::string_view ascii);
    bool finishNumber();

    size_t contentWindowBytes_;
    bool failed_ = false;

    // Structure: one entry per open container, true for an object.
    std::vector<bool> containers_;
    Expect expect_ = Expect::value;

    // The token being read.
    Token token_ = Token::none;
    bool tokenIsKey_ = false;
    // String: UTF-8 bytes still due for the current character and the range the next one must be in.
    int utf8Remaining_ = 0;
    unsigned char utf8Low_ = 0x80;
    unsigned char utf8High_ = 0xBF;
    std::string pendingChar_;  // the bytes of the character being read
    // String escapes: 0 none; 1 after "\"; 2..5 reading the four hex digits of "\u".
    int escape_ = 0;
    uint32_t unicode_ = 0;
    uint32_t highSurrogate_ = 0;  // a high surrogate waiting for its low half
    bool expectLowSurrogate_ = false;
    // Number: state of the number grammar, and its text (kept while short).
    int numberState_ = 0;
    std::string numberText_;
    bool numberLong_ = false;
    // Literal: the word and how much of it was read.
    std::string_view literal_;
    size_t literalRead_ = 0;

    // What is kept.
    std::string key_;        // the top-level key just read (cut when longer than any kept key)
    int keptField_ = -1;     // index of the field whose value is being read, or -1
    std::string keptValue_;  // its decoded bytes (strings) or text (others)
    size_t keptLimit_ = 0;
    bool keptFull_ = false;                           // the window is full: later characters are dropped
    std::vector<std::optional<std::string>> fields_;  // the JSON text of each kept field's value
};

}  // namespace halvorn
