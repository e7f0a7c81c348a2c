#pragma once

#include <filesystem>
#include <vector>

namespace halvorn {

// Where the program's translations are looked for: beside the executable (a build tree), then
// the folder they are installed in, found from the executable's own path so that an installed
// tree can move. Empty when the executable's path cannot be read.
std::vector<std::filesystem::path> translationFolders();

}  // namespace halvorn
