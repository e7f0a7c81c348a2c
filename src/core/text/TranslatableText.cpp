/*
 * Fills the %1 to %9 placeholders in one left-to-right scan. A placeholder with no argument, %0,
 * or a lone trailing % is copied literally.
 */
#include "text/TranslatableText.h"

namespace halvorn {

std::string fillTemplate(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string text;
    text.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<size_t>(pattern[i + 1] - '1');
            if (index < arguments.size()) {
                // Substituted text is not rescanned, so an argument that contains %1 stays as it
                // is.
                text += *(arguments.begin() + index);
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

}  // namespace halvorn
