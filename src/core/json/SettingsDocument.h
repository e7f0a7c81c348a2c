#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/QuotaSettings.h"

namespace halvorn {

// The user-defaults key the settings document is stored under.
inline constexpr std::string_view settingsDefaultsKey = "com.morvanta.halvorn.settings.v3";

// Compact JSON, one key per field; absent optionals are left out; syncTimestamp as seconds since
// the reference date.
std::string encodeSettingsDocument(const QuotaSettings& settings);

// All or nothing: the 20 required keys with their exact types and raw values, the three optional
// ones missing or null, unknown keys ignored, values kept as stored (no clamping). Any failure
// gives nothing, and the caller falls back to the defaults as a whole.
std::optional<QuotaSettings> decodeSettingsDocument(std::string_view text);

// The stored document, or the defaults when it is missing or unreadable.
QuotaSettings settingsOrDefaults(const std::optional<std::string>& storedDocument);

}  // namespace halvorn
