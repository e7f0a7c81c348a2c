/*
 * Tests the stored settings document. encodeSettingsDocument writes QuotaSettings as compact JSON.
 * decodeSettingsDocument reads it back only when each required key is present with the right type,
 * and otherwise gives nothing. settingsOrDefaults builds on the decoder and returns the defaults
 * as a whole for missing or unreadable text, rather than keeping the readable keys of a partial
 * document.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json/SettingsDocument.h"

namespace halvorn {
namespace {

using Json = nlohmann::json;

// Parses the encoded defaults, so a test can change one key of a complete document.
Json defaultDocument() { return Json::parse(encodeSettingsDocument(QuotaSettings{})); }

// Goes through text, the same way a stored file is read.
std::optional<QuotaSettings> decode(const Json& json) { return decodeSettingsDocument(json.dump()); }

TEST(SettingsDocumentTest, DefaultsRoundTripWithTwentyKeys) {
    const std::string text = encodeSettingsDocument(QuotaSettings{});
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact";
    const Json json = Json::parse(text);
    // The defaults write twenty keys; the three optional ones appear only when they are set.
    EXPECT_EQ(json.size(), 20u);
    for (const char* optionalKey : {"customIconPath", "syncedRemainingPercent", "syncTimestamp"}) {
        EXPECT_FALSE(json.contains(optionalKey)) << optionalKey;
    }
    EXPECT_EQ(json["preset"], "pro");
    EXPECT_EQ(decodeSettingsDocument(text), QuotaSettings{});
}

TEST(SettingsDocumentTest, EveryFieldRoundTrips) {
    QuotaSettings s;
    s.isStatusBarEnabled = false;
    s.showFloatingHUD = true;
    // Direct assignments skip make's clamps. The document stores values as given, and only
    // clampedIconSize clamps when read.
    s.iconSize = 40;  // kept as stored, no clamping
    s.barDensity = BarDensity::relaxed;
    s.mainIconStyle = MainIconStyle::customImage;
    s.selectedSFSymbol = "atom";
    s.customIconPath = "/home/u/.local/share/Halvorn/custom-icon.png";
    s.customIconTemplate = true;
    s.quotaBarFormat = QuotaBarFormat::both;
    s.preset = QuotaPreset::custom;
    s.customBudget5h = 1234567.5;
    s.syncedRemainingPercent = 63.4;
    // The timestamp is written as raw seconds since the reference date, fraction included.
    s.syncTimestamp = Instant{757382400.125};
    s.resourceBarStyle = ResourceBarStyle::miniBars;
    s.resourceRefreshSeconds = 99;
    s.runningAppsMode = RunningAppsMode::frontmostOnly;
    s.maxRunningAppsInBar = 0;
    s.excludeFinderInBar = true;
    const Json json = Json::parse(encodeSettingsDocument(s));
    // Twenty keys plus the three optional ones, now all set.
    EXPECT_EQ(json.size(), 23u);
    EXPECT_EQ(json["syncTimestamp"], 757382400.125);
    const auto decoded = decodeSettingsDocument(encodeSettingsDocument(s));
    EXPECT_EQ(decoded, s);
    EXPECT_EQ(decoded->clampedIconSize(), 22);
}

TEST(SettingsDocumentTest, AnyMissingRequiredKeyFailsTheWholeDocument) {
    const Json complete = defaultDocument();
    // Removing any single key from the default document must fail, so each key written for the
    // defaults is required.
    for (const auto& [key, value] : complete.items()) {
        Json json = defaultDocument();
        json.erase(key);
        EXPECT_FALSE(decode(json)) << key;
    }
}

TEST(SettingsDocumentTest, ReadingRules) {
    // Builds a complete default document with one key replaced.
    const auto with = [](const char* key, Json value) {
        Json json = defaultDocument();
        json[key] = std::move(value);
        return json;
    };
    // The preset must match a raw value exactly. Integral floats are accepted for integers and
    // integers for doubles, but fractions, strings for numbers, numbers for booleans and null
    // required keys fail. Optional keys may be null but not of the wrong type.
    const struct {
        const char* what;
        Json json;
        bool decodes;
    } cases[] = {
        {"optional keys null",
         [&] {
             Json json = with("customIconPath", nullptr);
             json["syncTimestamp"] = nullptr;
             json["syncedRemainingPercent"] = nullptr;
             return json;
         }(),
         true},
        {"unknown key ignored", with("somethingNew", 1), true},
        {"integral number as integer", with("resourceRefreshSeconds", 3.0), true},
        {"integer for double", with("iconSize", 18), true},
        {"preset with other case", with("preset", "Pro"), false},
        {"unknown preset", with("preset", "team"), false},
        {"unknown density", with("barDensity", "dense"), false},
        {"fraction in integer", with("maxRunningAppsInBar", 4.5), false},
        {"string for integer", with("maxRunningAppsInBar", "4"), false},
        {"number for boolean", with("showMainIcon", 1), false},
        {"string for number", with("iconSize", "16"), false},
        {"null required key", with("excludeFinderInBar", nullptr), false},
        {"mistyped optional", with("syncedRemainingPercent", "40"), false},
        {"mistyped optional path", with("customIconPath", 7), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.json).has_value(), c.decodes) << c.what;
    }
}

TEST(SettingsDocumentTest, UnreadableTextFallsBackToDefaultsAsAWhole) {
    for (const char* text : {"", "{", "[]", "null", "{\"preset\":\"ultra20x\"}", "\xff"}) {
        EXPECT_FALSE(decodeSettingsDocument(text)) << text;
    }
    Json partial = defaultDocument();
    partial["preset"] = "ultra20x";
    partial.erase("excludeFinderInBar");
    // Even the readable ultra20x preset is dropped when one required key is missing.
    EXPECT_EQ(settingsOrDefaults(partial.dump()), QuotaSettings{});
    EXPECT_EQ(settingsOrDefaults(std::nullopt), QuotaSettings{});

    Json complete = defaultDocument();
    complete["preset"] = "ultra20x";
    // A complete document keeps its values.
    EXPECT_EQ(settingsOrDefaults(complete.dump()).preset, QuotaPreset::ultra20x);
}

}  // namespace
}  // namespace halvorn
