#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <QTranslator>

#include "text/InterfaceLanguage.h"

namespace halvorn {

// The file of the English translation, looked for in each folder in turn.
inline constexpr const char* englishTranslationName = "halvorn_en";

// The translator for `language`, loaded from the first folder that holds its file; none for the
// source language, and none (the source texts stay) when no folder holds a readable file.
std::unique_ptr<QTranslator> loadInterfaceTranslation(InterfaceLanguage language,
                                                      const std::vector<std::filesystem::path>& folders);

// Chooses the language from `environment` and installs its translator in the running
// application, which owns it from then on. True when the texts are translated.
bool installInterfaceTranslation(const LocaleEnvironment& environment,
                                 const std::vector<std::filesystem::path>& folders);

}  // namespace halvorn
