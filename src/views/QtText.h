#pragma once

#include <string_view>

#include <QString>

namespace halvorn {

// The core hands texts out as UTF-8; widgets take QString.
inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace halvorn
