#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace halvorn {

// The user's key-value preferences, kept as one JSON object. Reads never fail: a missing or
// unreadable store reads as an empty object. The store is written whole: whoever writes holds the
// whole object and replaces it, so two writers would put back each other's stale copies. While
// the program runs it has one writer, which every change goes through; other processes only read.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored object; an empty object when there is none or it cannot be read.
    virtual nlohmann::json document() const = 0;
    // Replaces the stored object whole, so that a reader sees the old one or the new one. False
    // leaves the store as it was.
    virtual bool replaceDocument(const nlohmann::json& document) = 0;
    // Removes what a save interrupted by a crash left behind. Only for the one writer, before its
    // first save: another process doing it could remove a save that is under way.
    virtual void removeLeftovers() {}

    // One key of the stored object.
    std::optional<nlohmann::json> value(std::string_view key) const {
        const nlohmann::json stored = document();
        const auto it = stored.find(key);
        if (it == stored.end()) return std::nullopt;
        return *it;
    }

    // The value when it is a string; nothing otherwise.
    std::optional<std::string> string(std::string_view key) const {
        auto v = value(key);
        if (!v || !v->is_string()) return std::nullopt;
        return v->get<std::string>();
    }
};

}  // namespace halvorn
