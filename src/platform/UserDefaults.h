#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace halvorn {

// The user's key-value preferences, one JSON value per key. Reads never fail: an unreadable
// store reads as empty. A write replaces the stored value whole, or reports false and leaves the
// store as it was.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<nlohmann::json> value(std::string_view key) const = 0;
    virtual bool setValue(std::string_view key, const nlohmann::json& value) = 0;
    virtual bool removeValue(std::string_view key) = 0;

    // The value when it is a string; nothing otherwise.
    std::optional<std::string> string(std::string_view key) const {
        auto v = value(key);
        if (!v || !v->is_string()) return std::nullopt;
        return v->get<std::string>();
    }
};

}  // namespace halvorn
