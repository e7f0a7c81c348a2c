/*
 * Builds the two translation folders from the resolved /proc/self/exe link, returning none when
 * that link cannot be read.
 */
#include "TranslationFolders.h"

#include <system_error>

namespace halvorn {

std::vector<std::filesystem::path> translationFolders() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = self.parent_path();
    return {folder / "translations", (folder / HALVORN_TRANSLATIONS_FOLDER).lexically_normal()};
}

}  // namespace halvorn
