#pragma once

#include <string>
#include <string_view>

#include <QCoreApplication>
#include <QString>

#include "text/TranslatableText.h"

namespace halvorn {

// A text the core marked, in the interface's language.
inline QString coreText(std::string_view source) {
    return QCoreApplication::translate(coreTextContext, std::string(source).c_str());
}

// The core's `Translate` for texts it builds from templates.
inline std::string translatedCoreText(const char* source) {
    return QCoreApplication::translate(coreTextContext, source).toStdString();
}

}  // namespace halvorn
