/*
 * Picks the interface language from the locale variables. The first non-empty of LC_ALL,
 * LC_MESSAGES and LANG decides whether translation applies at all; then LANGUAGE's first non-empty
 * entry, if present, decides which language. Only the part before '_', '.' or '@' is compared.
 */
#include "text/InterfaceLanguage.h"

#include <cstdlib>
#include <string_view>

namespace halvorn {

namespace {

// "zh_CN.UTF-8@stroke" -> "zh".
std::string_view languageCode(std::string_view name) { return name.substr(0, name.find_first_of("_.@")); }

bool isCLocale(std::string_view name) { return name == "POSIX" || languageCode(name) == "C"; }

InterfaceLanguage languageNamed(std::string_view name) {
    return languageCode(name) == "zh" ? InterfaceLanguage::source : InterfaceLanguage::english;
}

}  // namespace

InterfaceLanguage chooseInterfaceLanguage(const LocaleEnvironment& environment) {
    std::string_view locale;
    for (const auto* variable : {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
        if (*variable && !(*variable)->empty()) {
            locale = **variable;
            break;
        }
    }
    if (locale.empty() || isCLocale(locale)) return InterfaceLanguage::source;
    if (environment.language) {
        std::string_view entries = *environment.language;
        while (!entries.empty()) {
            const size_t colon = entries.find(':');
            const std::string_view entry = entries.substr(0, colon);
            // Empty entries, as in "::de", are skipped; a C or POSIX first entry keeps the source
            // texts rather than falling back to the locale.
            if (!entry.empty() && !isCLocale(entry)) return languageNamed(entry);
            if (!entry.empty()) return InterfaceLanguage::source;
            entries = colon == std::string_view::npos ? std::string_view() : entries.substr(colon + 1);
        }
    }
    // LANGUAGE is unset or holds only colons, so the locale itself decides: LANG=de_DE.UTF-8 gives
    // English.
    return languageNamed(locale);
}

LocaleEnvironment processLocaleEnvironment() {
    const auto read = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
    return {read("LC_ALL"), read("LC_MESSAGES"), read("LANG"), read("LANGUAGE")};
}

}  // namespace halvorn
