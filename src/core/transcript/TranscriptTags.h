#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/UnicodeText.h"

namespace halvorn {

// The text between the first "<tag>" and the first "</tag>" after it, unchanged (not trimmed,
// possibly empty); a view into `text`. Absent when either tag is missing.
std::optional<std::string_view> extractTag(std::string_view tag, std::string_view text);

// A conversation title from a user input: its USER_REQUEST section (or the whole text when it
// has none) with whitespace runs folded to one space and trimmed, cut after 30 user-perceived
// characters with "…" appended. Absent when nothing but whitespace is left. Reads the text only
// as far as the cut needs; `breaker` is reused from one title to the next.
std::optional<std::string> extractPromptTitle(std::string_view text, unicode::CharacterBreaker& breaker);
std::optional<std::string> extractPromptTitle(std::string_view text);

// The first `count` user-perceived characters of `text` (all of it when shorter); quick for ASCII.
std::string leadingCharacters(std::string_view text, size_t count);

}  // namespace halvorn
