#pragma once

#include <optional>
#include <string>

namespace halvorn {

// The program's texts are written in Chinese; English is the one translation it ships.
enum class InterfaceLanguage { source, english };

// The locale variables as the user set them; an unset variable is absent.
struct LocaleEnvironment {
    std::optional<std::string> lcAll;
    std::optional<std::string> lcMessages;
    std::optional<std::string> lang;
    std::optional<std::string> language;  // GNU's priority list, "en_GB:de"
    bool operator==(const LocaleEnvironment&) const = default;
};

// The messages locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as
// the C library takes it. Unset, C or POSIX keep the source texts and, as gettext does, ignore
// LANGUAGE; otherwise LANGUAGE's first entry, if any, names the language. Chinese keeps the
// source texts, every other language is shown in English.
InterfaceLanguage chooseInterfaceLanguage(const LocaleEnvironment& environment);

// This process's locale variables.
LocaleEnvironment processLocaleEnvironment();

}  // namespace halvorn
