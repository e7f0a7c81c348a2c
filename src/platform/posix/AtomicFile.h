#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace halvorn {

// Replaces `path` with `bytes` so that a reader sees either the old file or the new one, never
// a mix: a temporary file in the same folder is written, flushed to disk and renamed over it.
// Missing parent folders are created; the file is private to the user (0600). On failure the old
// file is untouched and no temporary file is left behind (unless the process dies mid-save: the
// temporary is ".<name>.XXXXXX" beside it). `sync` flushes a descriptor to disk, as fsync(2)
// does; tests pass a slow one.
using FileSync = std::function<int(int fd)>;
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, const FileSync& sync = {});

}  // namespace halvorn
