/*
 * Implements the UTF-8 helpers with ICU. Trimming and collapsing walk the bytes one code point at
 * a time with U8_NEXT and U8_PREV and copy the original bytes through. Lower-casing and grapheme
 * counting convert to an ICU UnicodeString and back. Ill-formed bytes never count as whitespace,
 * and only repairedUtf8 replaces them. prefixCharacters repairs first so that byte offsets taken
 * from the converted text line up with its input.
 */
#include "UnicodeText.h"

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
    // U8_NEXT advances `i` by at least one byte, even over an ill-formed sequence, so the callers'
    // loops always end.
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
        // Stops at the first ill-formed byte just as at a non-space, so that byte and everything
        // after it are kept as they are.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        // Walks back no further than `start`, so the trailing scan never re-enters bytes the
        // leading scan already passed; two spaces, "a" and a newline give "a".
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
            // Leading and trailing runs also become one space rather than nothing: "a", space,
            // tab, newline, "b" gives "a b".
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
    // The root locale gives language-neutral mappings that do not depend on the process locale.
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

namespace {

// Byte offset in `text` just past the first `count` grapheme clusters (or the end).
size_t characterBoundary(std::string_view text, size_t count, size_t* counted) {
    const icu::UnicodeString u = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    size_t n = 0;
    int32_t boundary = 0;
    if (U_FAILURE(status) || !it) {
        // No break data: fall back to code points, still never splitting one.
        boundary = 0;
        while (boundary < u.length() && n < count) {
            // moveIndex32 steps over a whole surrogate pair, so each code point is counted once.
            boundary = u.moveIndex32(boundary, 1);
            ++n;
        }
    } else {
        it->setText(u);
        int32_t position = it->first();
        while (n < count) {
            const int32_t next = it->next();
            if (next == icu::BreakIterator::DONE) break;
            position = next;
            ++n;
        }
        boundary = position;
    }
    if (counted) *counted = n;
    // The byte count comes from re-encoding the prefix, which matches the input's own bytes only
    // when the input was valid UTF-8.
    return toUtf8(u.tempSubString(0, boundary)).size();
}

}  // namespace

size_t characterCount(std::string_view text) {
    size_t counted = 0;
    // SIZE_MAX never stops the loop early, so every cluster up to the end is counted.
    characterBoundary(text, SIZE_MAX, &counted);
    return counted;
}

std::string prefixCharacters(std::string_view text, size_t count) {
    const std::string valid = repairedUtf8(text);
    return valid.substr(0, characterBoundary(valid, count, nullptr));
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
            // Each ill-formed sequence that U8_NEXT steps over becomes one replacement character.
            out.append("\xEF\xBF\xBD");  // U+FFFD
        } else {
            out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        }
    }
    return out;
}

}  // namespace halvorn::unicode
