/*
 * In-memory user defaults for tests. Each read rebuilds the object from a map sorted by key, and
 * each successful write replaces the map whole.
 */
#pragma once

#include <map>
#include <string>

#include "UserDefaults.h"

namespace halvorn {

// Defaults held in memory, for tests; `failWrites` makes every write report failure.
class InMemoryUserDefaults final : public UserDefaults {
public:
    nlohmann::json document() const override {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, value] : values) object[key] = value;
        return object;
    }
    bool replaceDocument(const nlohmann::json& document) override {
        // Returns false before clearing, so a refused or non-object write leaves values as they
        // were.
        if (failWrites || !document.is_object()) return false;
        values.clear();
        for (const auto& [key, value] : document.items()) values[key] = value;
        return true;
    }

    std::map<std::string, nlohmann::json> values;
    bool failWrites = false;
};

}  // namespace halvorn
