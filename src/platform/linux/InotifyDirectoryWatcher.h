#pragma once

#include <cstddef>
#include <optional>

#include "DirectoryWatcher.h"

namespace halvorn {

// inotify, read through a socket notifier on the main thread: one watch on the data directory
// and one on each conversation's transcript folder (or, until that folder exists, on the deepest
// folder of its path that does, to see the rest being made). So a conversation costs one watch
// of the user's `fs.inotify.max_user_watches`. When the system refuses a watch for lack of room,
// the conversation watches are all given back, so that other programs keep theirs, and the watch
// covers the data directory's own entries from then on.
class InotifyDirectoryWatcher final : public DirectoryWatcher {
public:
    // `maxWatches` caps the watches one `watch` may hold, below the system's own limit; past it a
    // watch fails as the system's limit makes it fail.
    explicit InotifyDirectoryWatcher(std::optional<size_t> maxWatches = std::nullopt) : maxWatches_(maxWatches) {}

    std::unique_ptr<DirectoryWatch> watch(const std::filesystem::path& directory,
                                          std::function<void(const DirectoryChange&)> onChange) override;

private:
    std::optional<size_t> maxWatches_;
};

}  // namespace halvorn
