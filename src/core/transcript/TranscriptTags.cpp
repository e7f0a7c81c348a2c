#include "TranscriptTags.h"

#include "text/UnicodeText.h"

namespace halvorn {

namespace {

constexpr size_t kTitleCharacters = 30;

bool isPrintableAscii(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// Printable ASCII is one user-perceived character per byte, and a printable ASCII byte after the
// cut cannot join the last character kept: no character iterator needed. Absent when the start
// of `text` is anything else.
std::optional<unicode::CharacterCut> asciiCut(std::string_view text, size_t count, bool complete) {
    if (text.size() > count && isPrintableAscii(text.substr(0, count + 1))) return unicode::CharacterCut{count, true};
    if (complete && text.size() <= count && isPrintableAscii(text)) return unicode::CharacterCut{text.size(), false};
    return std::nullopt;
}

std::optional<std::string> promptTitle(std::string_view text, unicode::CharacterBreaker& breaker) {
    const std::string_view source = extractTag("USER_REQUEST", text).value_or(text);
    // Folded a piece at a time, and only until the cut is known: a pasted file as the request
    // costs no more than its first line.
    unicode::WhitespaceFolder folder(source);
    std::string folded;
    size_t piece = 4 * kTitleCharacters + 8;
    for (;;) {
        const bool complete = folder.appendTo(folded, piece);
        if (complete && folded.empty()) return std::nullopt;
        std::optional<unicode::CharacterCut> cut = asciiCut(folded, kTitleCharacters, complete);
        std::string repaired;
        std::string_view valid = folded;
        if (!cut) {
            if (!unicode::isValidUtf8(folded)) valid = repaired = unicode::repairedUtf8(folded);
            cut = breaker.cut(valid, kTitleCharacters, complete);
        }
        if (cut) {
            if (!cut->more) return folded;
            std::string title = unicode::trimWhitespace(valid.substr(0, cut->bytes));
            title += "\u2026";
            return title;
        }
        piece = folded.size();
    }
}

}  // namespace

std::string leadingCharacters(std::string_view text, size_t count) {
    if (const auto cut = asciiCut(text, count, true)) return std::string(text.substr(0, cut->bytes));
    return unicode::prefixCharacters(text, count);
}

std::optional<std::string_view> extractTag(std::string_view tag, std::string_view text) {
    // Matched piecewise, so nothing is allocated: "<" tag ">" ... "</" tag ">".
    const auto findTag = [&](std::string_view opening, size_t from) -> size_t {
        for (size_t at = text.find(opening, from); at != std::string_view::npos; at = text.find(opening, at + 1)) {
            const std::string_view rest = text.substr(at + opening.size());
            if (rest.substr(0, tag.size()) == tag && rest.substr(tag.size(), 1) == ">") return at;
        }
        return std::string_view::npos;
    };
    const size_t openAt = findTag("<", 0);
    if (openAt == std::string_view::npos) return std::nullopt;
    const size_t contentAt = openAt + tag.size() + 2;
    const size_t closeAt = findTag("</", contentAt);
    if (closeAt == std::string_view::npos) return std::nullopt;
    return text.substr(contentAt, closeAt - contentAt);
}

std::optional<std::string> extractPromptTitle(std::string_view text, unicode::CharacterBreaker& breaker) {
    try {
        return promptTitle(text, breaker);
    } catch (...) {
        return std::nullopt;  // out of memory: no title from this input
    }
}

std::optional<std::string> extractPromptTitle(std::string_view text) {
    unicode::CharacterBreaker breaker;
    return extractPromptTitle(text, breaker);
}

}  // namespace halvorn
