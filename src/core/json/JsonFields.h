#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Strict readers for the program's own JSON documents: a required key must be present with the
// right JSON type, an optional one may be missing or null. Every reader returns false on any
// mismatch so a caller can fail the whole document.
namespace halvorn::json_fields {

using Json = nlohmann::json;

// The key's value, or nullptr when the key is missing. `object` must be a JSON object.
const Json* find(const Json& object, std::string_view key);

bool toInt64(const Json& value, int64_t& out);  // integral numbers only; 3.0 counts, 3.5 does not
bool toUInt64(const Json& value, uint64_t& out);
bool toDouble(const Json& value, double& out);
bool toBool(const Json& value, bool& out);
bool toString(const Json& value, std::string& out);

template <typename T, typename Convert>
bool required(const Json& object, std::string_view key, T& out, Convert convert) {
    const Json* value = find(object, key);
    return value != nullptr && convert(*value, out);
}

template <typename T, typename Convert>
bool optional(const Json& object, std::string_view key, std::optional<T>& out, Convert convert) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null()) {
        out.reset();
        return true;
    }
    T parsed{};
    if (!convert(*value, parsed)) return false;
    out = std::move(parsed);
    return true;
}

inline bool requiredInt64(const Json& o, std::string_view k, int64_t& out) { return required(o, k, out, toInt64); }
inline bool requiredUInt64(const Json& o, std::string_view k, uint64_t& out) { return required(o, k, out, toUInt64); }
inline bool requiredDouble(const Json& o, std::string_view k, double& out) { return required(o, k, out, toDouble); }
inline bool requiredBool(const Json& o, std::string_view k, bool& out) { return required(o, k, out, toBool); }
inline bool requiredString(const Json& o, std::string_view k, std::string& out) {
    return required(o, k, out, toString);
}

}  // namespace halvorn::json_fields
