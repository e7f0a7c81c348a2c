#pragma once

#include <filesystem>
#include <string_view>

namespace halvorn {

// Replaces `path` with `bytes` so that a reader sees either the old file or the new one, never
// a mix: a temporary file in the same folder is written, flushed to disk and renamed over it.
// Missing parent folders are created; the file is private to the user (0600). On failure the old file is untouched and
// no temporary file is left behind.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace halvorn
