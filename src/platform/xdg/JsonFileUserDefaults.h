#pragma once

#include <filesystem>

#include "UserDefaults.h"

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
class JsonFileUserDefaults final : public UserDefaults {
public:
    // A store holds a few kilobytes; anything beyond this is not one.
    static constexpr size_t maxFileBytes = size_t{4} << 20;

    explicit JsonFileUserDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/halvorn/defaults.json, or ~/.config/halvorn/defaults.json.
    static std::filesystem::path defaultFile();

    std::optional<nlohmann::json> value(std::string_view key) const override;
    bool setValue(std::string_view key, const nlohmann::json& value) override;
    bool removeValue(std::string_view key) override;

    const std::filesystem::path& file() const { return file_; }

private:
    struct Stored;
    // The stored object; a missing, unreadable or malformed file reads as an empty object.
    Stored read() const;
    bool write(const Stored& before, const nlohmann::json& object);
    bool keepDamagedFile(const Stored& damaged) const;

    std::filesystem::path file_;
};

}  // namespace halvorn
