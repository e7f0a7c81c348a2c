#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace halvorn {

// One thing that changed under the watched data directory.
struct DirectoryChange {
    enum class Kind {
        listing,     // conversations were added to the directory, removed from it or renamed in it
        transcript,  // `conversation`'s transcript was written, truncated, replaced, touched or removed
        missed,      // changes may have gone unreported (events lost, a watch that could not be set):
                     // only a full scan is sure to be right
    };
    Kind kind = Kind::listing;
    std::string conversation;  // the conversation's folder name, for `transcript`

    bool operator==(const DirectoryChange&) const = default;
};

// An active watch; dropping it ends the watch and releases what it held.
class DirectoryWatch {
public:
    enum class Coverage {
        directoryOnly,      // the data directory's own entries: growth deeper down is not reported
        everyTranscript,    // every conversation's transcript as well
        watchLimitReached,  // the system's watch limit was too small for every conversation: for good
                            // back to the data directory's own entries
    };

    virtual ~DirectoryWatch() = default;
    // Can fall from everyTranscript to another value later, always with a `missed` change.
    virtual Coverage coverage() const { return Coverage::directoryOnly; }

    // While held, changes wait instead of being delivered as they happen: a receiver that has a
    // pass planned shortly need not wake for every write before it. `release` delivers what
    // waited, from inside the call, and delivery goes on as before. A watch that cannot hold
    // keeps delivering.
    virtual void hold() {}
    virtual void release() {}
    // Delivers what waited, from inside the call, and holds on (or starts holding): a receiver
    // that takes changes round by round need not let go of the watch in between.
    virtual void takeHeld() {
        release();
        hold();
    }
};

// Watches the data directory for conversations being added, removed or renamed, and, where the
// platform allows, every conversation's transcript. Changes are delivered on the main thread,
// never from inside `watch`.
class DirectoryWatcher {
public:
    virtual ~DirectoryWatcher() = default;
    // Nothing when the directory cannot be watched (it does not exist yet, or the platform offers
    // no watch).
    virtual std::unique_ptr<DirectoryWatch> watch(const std::filesystem::path& directory,
                                                  std::function<void(const DirectoryChange&)> onChange) = 0;
};

}  // namespace halvorn
