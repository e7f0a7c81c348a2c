#pragma once

#include <filesystem>

#include "posix/FileDescriptor.h"

namespace halvorn {

// Opens a folder that holds this user's private files. With `create`, a missing folder is made
// with mode 0700 (its parent must exist). The folder is accepted only when it is a folder itself,
// not a link to one, belongs to this user and is closed to everyone else; otherwise the result is
// invalid. Files are then opened relative to the descriptor, so the checked folder is the one used.
FileDescriptor openPrivateDirectory(const std::filesystem::path& path, bool create);

}  // namespace halvorn
