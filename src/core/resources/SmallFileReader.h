#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace halvorn {

// Up to `limit` bytes from the start of a file, read until its end. Meant for procfs files, which
// report no size and must be read in one go; the file is closed on every path.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, size_t limit);

}  // namespace halvorn
