#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode helpers over UTF-8 text, backed by ICU.
namespace halvorn::unicode {

// Trims White_Space characters (line breaks included) at both ends.
std::string trimWhitespace(std::string_view text);

// Replaces every run of White_Space characters with one space.
std::string collapseWhitespace(std::string_view text);

// Full Unicode lower-casing.
std::string lowercased(std::string_view text);

// Number of user-perceived characters (extended grapheme clusters).
size_t characterCount(std::string_view text);

// The first `count` user-perceived characters.
std::string prefixCharacters(std::string_view text, size_t count);

// Invalid byte sequences replaced with U+FFFD; valid text is returned unchanged.
std::string repairedUtf8(std::string_view bytes);

}  // namespace halvorn::unicode
