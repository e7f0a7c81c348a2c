/*
 * UTF-8 text helpers built on ICU: whitespace trimming and folding, lower-casing, character cuts,
 * repair and terminal width. Most helpers walk the UTF-8 bytes with U8_NEXT or U8_PREV, test ICU
 * character properties per code point, and copy the original bytes unchanged. Lower-casing and
 * grapheme breaking convert to UnicodeString instead. prefixCharacters ties repair and breaking
 * together: it repairs a growing prefix and asks a CharacterBreaker where the first characters
 * end.
 */
#include "UnicodeText.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace halvorn::unicode {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Decodes one code point at `i`, advancing it; ill-formed bytes give a negative value.
UChar32 nextCodePoint(std::string_view text, int32_t& i) {
    UChar32 c = 0;
    // U8_NEXT always advances at least one byte and sets c negative for an ill-formed sequence, so
    // callers never loop in place.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c;
}

}  // namespace

std::string trimWhitespace(std::string_view text) {
    int32_t start = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (start < length) {
        int32_t next = start;
        const UChar32 c = nextCodePoint(text, next);
        // Ill-formed bytes count as non-whitespace, so trimming stops at them and keeps them.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        // U8_PREV steps back one code point but never below `start`, so the two scans cannot
        // cross.
        U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::string collapseWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inRun = false;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        const int32_t start = i;
        const UChar32 c = nextCodePoint(text, i);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            // Example: "a \t\nb" gives "a b"; leading and trailing runs each become one space
            // rather than being dropped.
            if (!inRun) out.push_back(' ');
            inRun = true;
        } else {
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            inRun = false;
        }
    }
    return out;
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString u = fromUtf8(text);
    // The root locale gives the same result in every process locale, with no language-specific
    // casing rules.
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

namespace {

// A character that takes part in no grapheme rule: between two of them there is always a
// boundary, whatever surrounds them. Most text (Latin, CJK ideographs, most emoji) is made of them.
bool joinsNothing(UChar32 c) { return c >= 0 && u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER; }

size_t utf8Length(const icu::UnicodeString& text, int32_t end) {
    std::string out;
    // Converts the UTF-16 prefix back to UTF-8 to count its bytes; the input is valid UTF-8, so
    // this count matches its byte offsets.
    text.tempSubString(0, end).toUTF8String(out);
    return out.size();
}

}  // namespace

CharacterBreaker::CharacterBreaker() = default;

CharacterBreaker::~CharacterBreaker() = default;

std::optional<CharacterCut> CharacterBreaker::cut(std::string_view text, size_t count, bool complete) {
    // Quick path: while every code point joins nothing, each one is a character.
    const auto length = static_cast<int32_t>(text.size());
    size_t n = 0;
    int32_t i = 0;
    bool simple = true;
    while (simple && i < length) {
        const int32_t start = i;
        simple = joinsNothing(nextCodePoint(text, i));
        // Returns at the start of code point count + 1, which is a boundary because it and the one
        // before join nothing. Example: count 2 on "abc" gives 2 bytes with more true.
        if (simple && n == count) return CharacterCut{static_cast<size_t>(start), true};
        ++n;
    }
    if (simple) {
        // Every code point was simple, but fewer than count + 1 exist; an incomplete text may
        // still grow, so no answer yet.
        if (!complete) return std::nullopt;
        return CharacterCut{text.size(), false};
    }

    const icu::UnicodeString u = fromUtf8(text);
    // The iterator is created once, and a failure is remembered so that creation is not retried on
    // each call.
    if (!iterator_ && !unavailable_) {
        UErrorCode status = U_ZERO_ERROR;
        iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) iterator_.reset();
        unavailable_ = !iterator_;
    }
    int32_t position = 0;
    n = 0;
    const auto next = [&](int32_t from) -> int32_t {
        if (iterator_) return iterator_->next();
        return from < u.length() ? u.moveIndex32(from, 1) : icu::BreakIterator::DONE;
    };
    if (iterator_) {
        iterator_->setText(u);
        position = iterator_->first();
    }
    while (n < count) {
        const int32_t boundary = next(position);
        if (boundary == icu::BreakIterator::DONE) break;
        position = boundary;
        ++n;
    }
    if (n < count) {
        if (!complete) return std::nullopt;
        return CharacterCut{text.size(), false};
    }
    // With the whole text known, the cut is exact, and `more` says whether any of the text is left
    // after it.
    if (complete) return CharacterCut{utf8Length(u, position), position < u.length()};
    // The text may go on: the cut holds only if a whole character is seen after it.
    const int32_t after = next(position);
    // Requires the following character to end strictly inside the known text, since a character
    // that reaches the very end could still be extended by bytes not yet read.
    if (after == icu::BreakIterator::DONE || after >= u.length()) return std::nullopt;
    return CharacterCut{utf8Length(u, position), true};
}

bool WhitespaceFolder::appendTo(std::string& out, size_t bytes) {
    // The target is the current size plus `bytes`, saturating at SIZE_MAX. Code points are
    // appended whole, so the result may pass the target by one code point and a space.
    const size_t target = out.size() + std::min(bytes, SIZE_MAX - out.size());
    const auto length = static_cast<int32_t>(text_.size());
    auto i = static_cast<int32_t>(position_);
    while (i < length && out.size() < target) {
        const int32_t start = i;
        const UChar32 c = nextCodePoint(text_, i);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            // A run met before any text sets nothing, so leading runs vanish; a trailing run
            // leaves a pending space that is never written.
            pendingSpace_ = started_;
            continue;
        }
        if (pendingSpace_) out.push_back(' ');
        pendingSpace_ = false;
        started_ = true;
        out.append(text_.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    // Saving the position and the flags lets the next call continue exactly where this one
    // stopped.
    position_ = static_cast<size_t>(i);
    return i >= length;
}

bool isValidUtf8(std::string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        // ASCII bytes are skipped without decoding.
        if (static_cast<unsigned char>(text[static_cast<size_t>(i)]) < 0x80) {
            ++i;
        } else if (nextCodePoint(text, i) < 0) {
            return false;
        }
    }
    return true;
}

std::string prefixCharacters(std::string_view text, size_t count) {
    CharacterBreaker breaker;
    const auto length = static_cast<int32_t>(text.size());
    int32_t end = 0;
    // The first guess is four bytes per character plus slack, doubled until the breaker can
    // answer, so a short prefix of a huge text reads only its start.
    size_t wanted = 4 * count + 16;
    for (;;) {
        // Grown a whole code point (or ill-formed sequence) at a time, so the piece decodes as the
        // start of the whole text does.
        while (end < length && static_cast<size_t>(end) < wanted) nextCodePoint(text, end);
        // Once the whole text is taken, complete is true, and cut then always returns a value,
        // which ends the loop.
        const bool complete = end >= length;
        const std::string valid = repairedUtf8(text.substr(0, static_cast<size_t>(end)));
        if (const auto cut = breaker.cut(valid, count, complete)) return valid.substr(0, cut->bytes);
        wanted = 2 * static_cast<size_t>(end);
    }
}

std::string repairedUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    int32_t i = 0;
    const auto length = static_cast<int32_t>(bytes.size());
    while (i < length) {
        const int32_t start = i;
        const UChar32 c = nextCodePoint(bytes, i);
        if (c < 0) {
            // One replacement for each ill-formed sequence that U8_NEXT steps over, not one per
            // byte.
            out.append("\xEF\xBF\xBD");  // U+FFFD
        } else {
            out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        }
    }
    return out;
}

namespace {

int columnsOf(UChar32 c) {
    if (c < 0) return 1;  // an invalid byte shows as one replacement character
    const auto category = u_charType(c);
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_CONTROL_CHAR ||
        category == U_FORMAT_CHAR) {
        return 0;
    }
    const auto width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    // Ambiguous-width characters count as one column.
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

}  // namespace

size_t displayWidth(std::string_view text) {
    size_t columns = 0;
    int32_t i = 0;
    while (i < static_cast<int32_t>(text.size())) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
        // Example: "a中" gives 1 + 2 = 3 columns.
        columns += static_cast<size_t>(columnsOf(c));
    }
    return columns;
}

std::string_view prefixOfWidth(std::string_view text, size_t columns) {
    size_t used = 0;
    int32_t i = 0;
    while (i < static_cast<int32_t>(text.size())) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
        const size_t width = static_cast<size_t>(columnsOf(c));
        // Stops before the character that would overflow; a wide character at the edge is left out
        // whole, so the result may fall one column short.
        if (used + width > columns) return text.substr(0, static_cast<size_t>(start));
        used += width;
    }
    return text;
}

}  // namespace halvorn::unicode
