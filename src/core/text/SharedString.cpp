/*
 * Builds shared texts without allocating for empty input; every empty SharedString reads the one
 * static empty string.
 */
#include "SharedString.h"

#include <ostream>

namespace halvorn {

SharedString::SharedString(std::string text) {
    if (text.empty()) return;
    text_ = new Text;
    text_->text = std::move(text);
}

const std::string& SharedString::emptyText() {
    static const std::string empty;
    return empty;
}

std::ostream& operator<<(std::ostream& out, const SharedString& text) { return out << text.view(); }

}  // namespace halvorn
