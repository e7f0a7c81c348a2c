/*
 * Converts QuotaSettings to a compact JSON document and back. Encoding writes every plain field,
 * with enums as their raw values, and adds the three optional fields only when they are set.
 * Decoding parses under bounds, requires an object and reads each field through the json_fields
 * helpers. settingsOrDefaults wraps decoding with a fallback to the default value.
 */
#include "SettingsDocument.h"

#include "BoundedJson.h"
#include "JsonFields.h"

namespace halvorn {

namespace {

using Json = nlohmann::json;
using namespace json_fields;

// Reads an enum stored as its raw string. A missing key, a value that is not a string, or a string
// fromRawValue does not recognise all return false and leave out unchanged, so one stored value
// that matches no case fails the whole document.
template <typename E>
bool requiredEnum(const Json& object, std::string_view key, E& out) {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_string()) return false;
    const auto parsed = fromRawValue<E>(value->get_ref<const std::string&>());
    if (!parsed) return false;
    out = *parsed;
    return true;
}

bool toInstant(const Json& value, Instant& out) { return toDouble(value, out.secondsSinceReferenceDate); }

}  // namespace

std::string encodeSettingsDocument(const QuotaSettings& s) {
    // The library keeps object keys sorted, so the dumped text lists them alphabetically rather
    // than in this order.
    Json json{
        {"isStatusBarEnabled", s.isStatusBarEnabled},
        {"showFloatingHUD", s.showFloatingHUD},
        {"hideDockWhenClosed", s.hideDockWhenClosed},
        {"iconSize", s.iconSize},
        {"barDensity", rawValue(s.barDensity)},
        {"showMainIcon", s.showMainIcon},
        {"mainIconStyle", rawValue(s.mainIconStyle)},
        {"selectedSFSymbol", s.selectedSFSymbol},
        {"customIconTemplate", s.customIconTemplate},
        {"showQuotaInBar", s.showQuotaInBar},
        {"quotaBarFormat", rawValue(s.quotaBarFormat)},
        {"preset", rawValue(s.preset)},
        {"customBudget5h", s.customBudget5h},
        {"showResourcesInBar", s.showResourcesInBar},
        {"resourceBarStyle", rawValue(s.resourceBarStyle)},
        {"resourceRefreshSeconds", s.resourceRefreshSeconds},
        {"showRunningAppsInBar", s.showRunningAppsInBar},
        {"runningAppsMode", rawValue(s.runningAppsMode)},
        {"maxRunningAppsInBar", s.maxRunningAppsInBar},
        {"excludeFinderInBar", s.excludeFinderInBar},
    };
    // Unset optionals are left out rather than written as null; the decoder accepts either form.
    if (s.customIconPath) json["customIconPath"] = *s.customIconPath;
    if (s.syncedRemainingPercent) json["syncedRemainingPercent"] = *s.syncedRemainingPercent;
    // Only the number is written. The library dumps a non-finite double as null, which the decoder
    // then reads back as an absent timestamp.
    if (s.syncTimestamp) json["syncTimestamp"] = s.syncTimestamp->secondsSinceReferenceDate;
    // Replacement keeps a stray invalid byte in a path from making the whole document unwritable.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<QuotaSettings> decodeSettingsDocument(std::string_view text) {
    // The document comes from a file anyone may have edited: bounded, so nesting cannot eat the memory.
    const std::optional<Json> parsed = parseBoundedJson(text);
    // Text that fails to parse or breaks the bounds, and any value that is not an object (an
    // array, for example), gives nothing.
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& json = *parsed;

    QuotaSettings s;
    // The && chain stops at the first missing or mistyped key and leaves s half filled; that value
    // is then discarded, never returned. Keys not named here are never looked up, so they cannot
    // fail the document.
    const bool ok = requiredBool(json, "isStatusBarEnabled", s.isStatusBarEnabled) &&
                    requiredBool(json, "showFloatingHUD", s.showFloatingHUD) &&
                    requiredBool(json, "hideDockWhenClosed", s.hideDockWhenClosed) &&
                    requiredDouble(json, "iconSize", s.iconSize) && requiredEnum(json, "barDensity", s.barDensity) &&
                    requiredBool(json, "showMainIcon", s.showMainIcon) &&
                    requiredEnum(json, "mainIconStyle", s.mainIconStyle) &&
                    requiredString(json, "selectedSFSymbol", s.selectedSFSymbol) &&
                    optional(json, "customIconPath", s.customIconPath, toString) &&
                    requiredBool(json, "customIconTemplate", s.customIconTemplate) &&
                    requiredBool(json, "showQuotaInBar", s.showQuotaInBar) &&
                    requiredEnum(json, "quotaBarFormat", s.quotaBarFormat) && requiredEnum(json, "preset", s.preset) &&
                    requiredDouble(json, "customBudget5h", s.customBudget5h) &&
                    optional(json, "syncedRemainingPercent", s.syncedRemainingPercent, toDouble) &&
                    optional(json, "syncTimestamp", s.syncTimestamp, toInstant) &&
                    requiredBool(json, "showResourcesInBar", s.showResourcesInBar) &&
                    requiredEnum(json, "resourceBarStyle", s.resourceBarStyle) &&
                    requiredInt64(json, "resourceRefreshSeconds", s.resourceRefreshSeconds) &&
                    requiredBool(json, "showRunningAppsInBar", s.showRunningAppsInBar) &&
                    requiredEnum(json, "runningAppsMode", s.runningAppsMode) &&
                    requiredInt64(json, "maxRunningAppsInBar", s.maxRunningAppsInBar) &&
                    requiredBool(json, "excludeFinderInBar", s.excludeFinderInBar);
    if (!ok) return std::nullopt;
    return s;
}

QuotaSettings settingsOrDefaults(const std::optional<std::string>& storedDocument) {
    if (!storedDocument) return QuotaSettings{};
    // A document that is stored but cannot be decoded gives the whole default value; no single
    // field is kept from it.
    return decodeSettingsDocument(*storedDocument).value_or(QuotaSettings{});
}

}  // namespace halvorn
