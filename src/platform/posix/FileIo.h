#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "posix/FileDescriptor.h"

namespace halvorn {

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes);

// The whole file's bytes; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace halvorn
