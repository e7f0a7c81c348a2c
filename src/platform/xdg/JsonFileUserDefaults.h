#pragma once

#include <filesystem>

#include "UserDefaults.h"
#include "posix/AtomicFile.h"

namespace halvorn {

// The defaults as one JSON object in a file. Every read goes to the file, so separate processes
// see each other's writes; every write replaces the file atomically, so a reader never sees half
// a document.
//
// Whatever is found at the path, reading never blocks and never takes more than a bounded
// amount of memory: only a regular file of at most `maxFileBytes` is read, and its JSON is
// bounded in depth and size. Anything else reads as an empty store. A damaged store (unreadable,
// not a JSON object, too large, or not a regular file) is never lost: the first write moves it
// aside to "<name>.damaged" (".damaged.2" and on when that is taken) before replacing it.
//
// A path that is a symbolic link to a file (a set of dotfiles kept elsewhere) is written through:
// the link's target is replaced, in the target's folder, and the link stays.
class JsonFileUserDefaults final : public UserDefaults {
public:
    // A store holds a few kilobytes; anything beyond this is not one.
    static constexpr size_t maxFileBytes = size_t{4} << 20;

    // `sync` flushes a written file to disk (fsync when empty); tests slow it down.
    explicit JsonFileUserDefaults(std::filesystem::path file, FileSync sync = {});

    // $XDG_CONFIG_HOME/halvorn/defaults.json, or ~/.config/halvorn/defaults.json.
    static std::filesystem::path defaultFile();

    nlohmann::json document() const override;
    bool replaceDocument(const nlohmann::json& document) override;
    // Removes the temporary files ".defaults.json.XXXXXX" a killed save left beside the file (and
    // beside a link's target).
    void removeLeftovers() override;

    const std::filesystem::path& file() const { return file_; }

private:
    struct Stored;
    // The stored object; a missing, unreadable or malformed file reads as an empty object.
    Stored read() const;
    bool keepDamagedFile(const Stored& damaged) const;

    std::filesystem::path file_;
    FileSync sync_;
};

}  // namespace halvorn
