#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace halvorn {

// One small file in a private folder that one process publishes and others read. A write
// replaces the whole file by renaming a finished temporary file over it, so a reader sees the old
// content or the new one, never a mix. Everything goes through the checked folder's descriptor
// (see PrivateDirectory.h), and nothing at the file's name is ever opened for writing: a link
// planted there is replaced, not followed. No fsync: the file lives in a runtime folder and means
// nothing after a restart; readers only need the rename to be atomic.
class StateFile {
public:
    StateFile(std::filesystem::path directory, std::string fileName);

    // Makes the folder when missing. False when it is not private to this user or the write fails;
    // the previous content then stays and no temporary file is left behind.
    bool write(std::string_view bytes) const;
    // Removes the file; true when it is gone (also when it was never there).
    bool remove() const;
    // The file's content when it is a regular file of at most `maxBytes` in the private folder.
    std::optional<std::string> read(size_t maxBytes = 64 * 1024) const;

    const std::filesystem::path& directory() const { return directory_; }
    const std::string& fileName() const { return fileName_; }
    std::filesystem::path path() const { return directory_ / fileName_; }

private:
    std::filesystem::path directory_;
    std::string fileName_;
};

}  // namespace halvorn
