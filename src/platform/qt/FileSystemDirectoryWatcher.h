#pragma once

#include "DirectoryWatcher.h"

namespace halvorn {

// inotify through QFileSystemWatcher, delivering on the thread that created the watch.
class FileSystemDirectoryWatcher final : public DirectoryWatcher {
public:
    std::unique_ptr<DirectoryWatch> watch(const std::filesystem::path& directory,
                                          std::function<void()> onEvent) override;
};

}  // namespace halvorn
