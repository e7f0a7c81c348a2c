#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace halvorn {

// An active watch; dropping it ends the watch and releases what it held.
class DirectoryWatch {
public:
    virtual ~DirectoryWatch() = default;
};

// Watches one directory for entries being added, removed, renamed or changed inside it, and for
// changes of the directory itself. Events are delivered on the main thread.
class DirectoryWatcher {
public:
    virtual ~DirectoryWatcher() = default;
    // Nothing when the directory cannot be watched (for example it does not exist yet).
    virtual std::unique_ptr<DirectoryWatch> watch(const std::filesystem::path& directory,
                                                  std::function<void()> onEvent) = 0;
};

}  // namespace halvorn
