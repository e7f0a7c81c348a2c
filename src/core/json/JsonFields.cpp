/*
 * Converts JSON values to C++ scalars only when the stored JSON type fits, reporting false instead
 * of coercing. find returns a pointer into the object, so the required and optional readers can
 * tell a missing key from a present one.
 */
#include "JsonFields.h"

#include <cmath>

namespace halvorn::json_fields {

const Json* find(const Json& object, std::string_view key) {
    // A non-object gives nullptr instead of throwing, so a required read on an array or number
    // just fails.
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool toInt64(const Json& value, int64_t& out) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        // Large positive integers are held as unsigned; those above INT64_MAX are refused, not
        // wrapped.
        if (v > static_cast<uint64_t>(INT64_MAX)) return false;
        out = static_cast<int64_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        out = value.get<int64_t>();
        return true;
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(v) || std::trunc(v) != v || v < -9223372036854775808.0 || v >= 9223372036854775808.0) {
            return false;
        }
        out = static_cast<int64_t>(v);
        return true;
    }
    return false;
}

bool toUInt64(const Json& value, uint64_t& out) {
    if (value.is_number_unsigned()) {
        out = value.get<uint64_t>();
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v < 0) return false;
        out = static_cast<uint64_t>(v);
        return true;
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // The upper bound is 2^64; 3.0 gives 3, while 2e19, -1 and 3.5 all fail.
        if (!std::isfinite(v) || std::trunc(v) != v || v < 0 || v >= 18446744073709551616.0) return false;
        out = static_cast<uint64_t>(v);
        return true;
    }
    return false;
}

bool toDouble(const Json& value, double& out) {
    // Integer and unsigned values also convert, losing precision above 2^53.
    if (!value.is_number()) return false;
    out = value.get<double>();
    return true;
}

bool toBool(const Json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

bool toString(const Json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

}  // namespace halvorn::json_fields
