#pragma once

#include <map>
#include <string>

#include "UserDefaults.h"

namespace halvorn {

// Defaults held in memory, for tests; `failWrites` makes every write report failure.
class InMemoryUserDefaults final : public UserDefaults {
public:
    std::optional<nlohmann::json> value(std::string_view key) const override {
        const auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool setValue(std::string_view key, const nlohmann::json& value) override {
        if (failWrites) return false;
        values[std::string(key)] = value;
        return true;
    }
    bool removeValue(std::string_view key) override {
        if (failWrites) return false;
        values.erase(std::string(key));
        return true;
    }

    std::map<std::string, nlohmann::json> values;
    bool failWrites = false;
};

}  // namespace halvorn
