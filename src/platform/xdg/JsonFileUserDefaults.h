#pragma once

#include <filesystem>

#include "UserDefaults.h"

namespace halvorn {

// The defaults as one JSON object in a file. Every read goes to the file, so separate processes
// see each other's writes; every write replaces the file atomically, so a reader never sees half
// a document.
class JsonFileUserDefaults final : public UserDefaults {
public:
    explicit JsonFileUserDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/halvorn/defaults.json, or ~/.config/halvorn/defaults.json.
    static std::filesystem::path defaultFile();

    std::optional<nlohmann::json> value(std::string_view key) const override;
    bool setValue(std::string_view key, const nlohmann::json& value) override;
    bool removeValue(std::string_view key) override;

    const std::filesystem::path& file() const { return file_; }

private:
    // The stored object; a missing, unreadable or malformed file reads as an empty object.
    nlohmann::json readObject() const;
    bool writeObject(const nlohmann::json& object);

    std::filesystem::path file_;
};

}  // namespace halvorn
