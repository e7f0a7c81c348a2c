/*
 * Reads and writes numeric user preferences through the optional UserDefaults, answering false or
 * 0 when there is none.
 */
#include <cmath>

#include "AppStateStore.h"

namespace halvorn {

bool AppStateStore::hasPreference(std::string_view key) const {
    return parts_.userDefaults && parts_.userDefaults->value(key).has_value();
}

// Zero stands for a missing store, a missing key, a value that is not a number, or one that is not
// finite.
double AppStateStore::preferenceDouble(std::string_view key) const {
    if (!parts_.userDefaults) return 0;
    const auto value = parts_.userDefaults->value(key);
    if (!value || !value->is_number()) return 0;
    const double number = value->get<double>();
    return std::isfinite(number) ? number : 0;
}

bool AppStateStore::setPreferenceDouble(std::string_view key, double value) {
    // JSON has no place for infinities or NaN.
    if (!parts_.userDefaults || !std::isfinite(value)) return false;
    return parts_.userDefaults->setValue(key, value);
}

bool AppStateStore::removePreference(std::string_view key) {
    // False both without a store and when the store's removal fails.
    return parts_.userDefaults && parts_.userDefaults->removeValue(key);
}

}  // namespace halvorn
