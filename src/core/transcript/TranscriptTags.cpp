#include "TranscriptTags.h"

#include "model/UnicodeText.h"

namespace halvorn {

namespace {

constexpr size_t kTitleCharacters = 30;

// Printable ASCII is one user-perceived character per byte: no character iterator needed.
bool isPrintableAscii(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

std::optional<std::string> promptTitle(std::string_view text) {
    const std::string_view source = extractTag("USER_REQUEST", text).value_or(text);
    std::string folded = unicode::trimWhitespace(unicode::collapseWhitespace(source));
    if (folded.empty()) return std::nullopt;
    if (isPrintableAscii(folded) ? folded.size() <= kTitleCharacters
                                 : unicode::characterCount(folded) <= kTitleCharacters) {
        return folded;
    }
    std::string title = unicode::trimWhitespace(leadingCharacters(folded, kTitleCharacters));
    title += "\u2026";
    return title;
}

}  // namespace

std::string leadingCharacters(std::string_view text, size_t count) {
    // A byte after the cut that is printable ASCII cannot join the last character kept.
    if (count < text.size() && isPrintableAscii(text.substr(0, count + 1))) return std::string(text.substr(0, count));
    if (count >= text.size() && isPrintableAscii(text)) return std::string(text);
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

std::optional<std::string> extractPromptTitle(std::string_view text) {
    try {
        return promptTitle(text);
    } catch (...) {
        return std::nullopt;  // out of memory: no title from this input
    }
}

}  // namespace halvorn
