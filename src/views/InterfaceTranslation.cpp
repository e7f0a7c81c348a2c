/*
 * Picks a language from the environment, loads its translator from the first usable folder and
 * installs it, handing ownership to the application only after installation succeeds.
 */
#include "InterfaceTranslation.h"

#include <QCoreApplication>
#include <QString>

namespace halvorn {

std::unique_ptr<QTranslator> loadInterfaceTranslation(InterfaceLanguage language,
                                                      const std::vector<std::filesystem::path>& folders) {
    // The source texts are shown as written, so no translator is made.
    if (language == InterfaceLanguage::source) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    for (const std::filesystem::path& folder : folders) {
        if (folder.empty()) continue;
        // Every other language loads the English file by its base name; a folder without a
        // readable file falls through to the next.
        if (translator->load(QString::fromLatin1(englishTranslationName), QString::fromStdString(folder.string()))) {
            return translator;
        }
    }
    return nullptr;
}

bool installInterfaceTranslation(const LocaleEnvironment& environment,
                                 const std::vector<std::filesystem::path>& folders) {
    auto* application = QCoreApplication::instance();
    if (!application) return false;
    std::unique_ptr<QTranslator> translator = loadInterfaceTranslation(chooseInterfaceLanguage(environment), folders);
    if (!translator || !QCoreApplication::installTranslator(translator.get())) return false;
    // Ownership passes to the application as the Qt parent only here; on any earlier return the
    // unique_ptr deletes the translator.
    translator.release()->setParent(application);
    return true;
}

}  // namespace halvorn
