/*
 * Checks the JSON status state and the texts built from it. sampleState feeds one calibrated
 * snapshot and its metrics through makeStatusState. encodeStatusState must emit a single JSON line
 * with sorted keys and derived whole percents, and decodeStatusState must reproduce the state and
 * reject wrong versions, wrong types or cut text. quotaLevel maps a ratio to a named, labelled
 * level, and StatusLine renders the bar text, a Waybar module and a translated tooltip according
 * to QuotaSettings.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json/StatusState.h"
#include "model/QuotaLevel.h"
#include "output/StatusLine.h"

namespace halvorn {
namespace {

using Json = nlohmann::json;

// 2025-01-31T04:05:06Z
constexpr Instant when = Instant::fromUnixSeconds(1738296306);

// The figures are picked so each derived value can be traced: 2,000,000 plus 651,000 gives 2651000
// actual tokens, 0.7349 remaining gives 73%, 0.2651 used gives 27%, 0.125 CPU gives 13%, and 8e9
// of 16e9 bytes gives 50% memory.
StatusState sampleState() {
    QuotaSnapshot snapshot;
    snapshot.budget5h = 10000000;
    snapshot.remainingRatio = 0.7349;
    snapshot.usedRatio = 0.2651;
    snapshot.isCalibrated = true;
    snapshot.burnRateTokensPerMinute = 1250.5;
    snapshot.nextRecoveryInSeconds = 600;
    snapshot.fullResetInSeconds = 7500;
    snapshot.totals5h.inputTokens = 2000000;
    snapshot.totals5h.outputTokens = 651000;
    snapshot.totals5h.cacheReadTokens = 9000000;  // never counted
    const SystemMetrics metrics = SystemMetrics::make(when, 0.125, 8000000000, 16000000000);
    snapshot.secondsUntilLimit = 3600.0;
    // The pid 4242 reappears as the document's pid, and `when` supplies both updatedAt and
    // updatedAtUnix.
    return makeStatusState(snapshot, metrics, when, 4242);
}

TEST(StatusStateTest, EncodesEveryFigureOnOneLineWithSortedKeys) {
    const auto text = encodeStatusState(sampleState());
    ASSERT_TRUE(text);
    // An embedded newline would split the state across lines, so the encoding must stay on one
    // line.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    const Json document = Json::parse(*text);
    const Json expected{
        {"version", 1},
        {"remainingPercent", 73},
        {"remainingRatio", 0.7349},
        {"usedPercent", 27},
        {"usedRatio", 0.2651},
        {"actualTokens5h", 2651000},
        {"budget5h", 10000000.0},
        {"isOverQuota", false},
        {"isCalibrated", true},
        {"isActivelyRunning", false},
        {"burnRateTokensPerMinute", 1250.5},
        {"nextRecoveryInSeconds", 600.0},
        {"fullResetInSeconds", 7500.0},
        {"secondsUntilLimit", 3600.0},
        {"cpuPercent", 13},
        {"cpuUsageRatio", 0.125},
        {"memoryPercent", 50},
        {"memoryUsedBytes", 8000000000},
        {"memoryTotalBytes", 16000000000},
        {"updatedAt", "2025-01-31T04:05:06Z"},
        {"updatedAtUnix", 1738296306},
        {"pid", 4242},
    };
    // A parsed object compares equal whatever the key order in the text, so the raw-text positions
    // below check the alphabetical order separately.
    EXPECT_EQ(document, expected);
    EXPECT_LT(text->find("\"actualTokens5h\""), text->find("\"budget5h\""));
    EXPECT_LT(text->find("\"updatedAtUnix\""), text->find("\"version\""));
}

TEST(StatusStateTest, AbsentFiguresAreNullAndTheWholePercentsRoundAsShown) {
    const struct {
        double remainingRatio;
        double usedRatio;
        int64_t remainingPercent;
        int64_t usedPercent;
    } cases[] = {
        {0.005, 0.995, 1, 100},  // halves away from zero
        {0.004, 0.996, 0, 100},
        {1.0, 0.0, 100, 0},
        {0.0, 1.0, 0, 100},
    };
    for (const auto& c : cases) {
        StatusState state;
        state.figures.remainingRatio = c.remainingRatio;
        state.figures.usedRatio = c.usedRatio;
        state.updatedAt = when;
        // The encoding is assumed to succeed here; only the derived percents and the null keys are
        // inspected.
        const Json document = Json::parse(*encodeStatusState(state));
        EXPECT_EQ(document["remainingPercent"], c.remainingPercent) << c.remainingRatio;
        EXPECT_EQ(document["usedPercent"], c.usedPercent) << c.usedRatio;
        for (const char* key : {"nextRecoveryInSeconds", "fullResetInSeconds", "secondsUntilLimit", "pid"}) {
            EXPECT_TRUE(document[key].is_null()) << key;
        }
    }
}

// Decoding is strict about version 1 and about the presence and JSON type of required fields. It
// also rejects a negative byte count. It accepts null or missing optional seconds, unknown extra
// keys and a missing percent field.
TEST(StatusStateTest, DecodesWhatItEncodesAndRejectsAnythingElse) {
    const StatusState state = sampleState();
    // Equality of the whole StatusState means every encoded field, including the instant rebuilt
    // from updatedAt, must decode to the same value.
    EXPECT_EQ(decodeStatusState(*encodeStatusState(state)), state);

    const Json good = Json::parse(*encodeStatusState(state));
    // Each helper copies the good document and changes only one key, so each case tests exactly
    // one deviation.
    const auto without = [&](const char* key) {
        Json changed = good;
        changed.erase(key);
        return changed.dump();
    };
    const auto with = [&](const char* key, Json value) {
        Json changed = good;
        changed[key] = std::move(value);
        return changed.dump();
    };
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {with("version", 2), false},
        {without("version"), false},
        {without("remainingRatio"), false},
        {with("remainingRatio", "0.5"), false},
        {with("isOverQuota", 1), false},
        {with("memoryUsedBytes", -1), false},
        {with("updatedAt", "yesterday"), false},
        {with("pid", "4242"), false},
        {with("nextRecoveryInSeconds", nullptr), true},
        {without("secondsUntilLimit"), true},
        {without("remainingPercent"), true},  // derived, never read
        {with("extra", "ignored"), true},
        {good.dump().substr(0, good.dump().size() / 2), false},  // a file cut short
        {"", false},
        {"[]", false},
    };
    // has_value alone is compared; an accepted case need not decode to the original state.
    for (const auto& c : cases) EXPECT_EQ(decodeStatusState(c.text).has_value(), c.accepted) << c.text;
}

TEST(StatusStateTest, LevelsFollowTheThemeThresholds) {
    const struct {
        double ratio;
        bool isOverQuota;
        QuotaLevel level;
        std::string_view name;
        std::string_view label;
    } cases[] = {
        {0.9, true, QuotaLevel::overQuota, "over-quota", "已超额"},
        {0.1, false, QuotaLevel::low, "low", "低额度"},
        {-0.1, false, QuotaLevel::low, "low", "低额度"},
        {0.2, false, QuotaLevel::moderate, "moderate", "适中"},
        {0.5, false, QuotaLevel::moderate, "moderate", "适中"},
        {0.500001, false, QuotaLevel::ample, "ample", "充沛"},
        {1.4, false, QuotaLevel::ample, "ample", "充沛"},
    };
    for (const auto& c : cases) {
        const QuotaLevel level = quotaLevel(c.ratio, c.isOverQuota);
        EXPECT_EQ(level, c.level) << c.ratio;
        EXPECT_EQ(quotaLevelName(level), c.name);
        EXPECT_EQ(quotaLevelLabel(level), c.label);
    }
}

// Default settings give the percent plus compact C and M resource figures. inlineText spells out
// CPU and RAM joined by a spaced dot. With both quota and resources switched off, the bar falls
// back to the percent alone.
TEST(StatusLineTest, TextFollowsTheBarSettings) {
    const StatusState state = sampleState();
    const auto settingsWith = [](bool quota, QuotaBarFormat format, bool resources, ResourceBarStyle style) {
        QuotaSettings settings;
        settings.showQuotaInBar = quota;
        settings.quotaBarFormat = format;
        settings.showResourcesInBar = resources;
        settings.resourceBarStyle = style;
        return settings;
    };
    using enum QuotaBarFormat;
    using enum ResourceBarStyle;
    const struct {
        QuotaSettings settings;
        std::string text;
    } cases[] = {
        {QuotaSettings{}, "73% C 13% M 50%"},
        {settingsWith(true, remainingPercent, false, compactStacked), "73%"},
        {settingsWith(true, actualTokens, false, compactStacked), "2.65M"},
        {settingsWith(true, both, true, inlineText), "73%\u00B72.65M CPU 13% \u00B7 RAM 50%"},
        {settingsWith(false, both, true, miniBars), "CPU 13% \u00B7 RAM 50%"},
        {settingsWith(false, actualTokens, false, compactStacked), "73%"},  // never empty
    };
    for (const auto& c : cases) EXPECT_EQ(StatusLine::text(state.figures, c.settings), c.text);
}

// Beside a picture the text equals the plain bar text, except that with both parts off it becomes
// empty instead of falling back to the percent.
TEST(StatusLineTest, BesideAPictureTheLineFollowsTheSameRulesButMayBeEmpty) {
    const DisplayFigures figures = sampleState().figures;
    QuotaSettings settings;
    settings.quotaBarFormat = QuotaBarFormat::both;
    settings.resourceBarStyle = ResourceBarStyle::inlineText;
    using StatusLine::Placement;
    EXPECT_EQ(StatusLine::text(figures, settings, Placement::besidePicture), StatusLine::text(figures, settings));
    EXPECT_EQ(StatusLine::text(figures, settings, Placement::besidePicture), "73%\u00B72.65M CPU 13% \u00B7 RAM 50%");
    settings.showQuotaInBar = false;
    settings.showResourcesInBar = false;
    EXPECT_EQ(StatusLine::text(figures, settings, Placement::besidePicture), "") << "the picture shows the ring";
    EXPECT_EQ(StatusLine::text(figures, settings), "73%");
}

// class is the level name and percentage is the remaining percent. In the tooltip, 1250.5 tokens
// per minute shows as 1.3K, 600 seconds as 10m, 7500 seconds as 2h 5m and 3600 seconds until the
// limit as 1h 0m.
TEST(StatusLineTest, WaybarLineCarriesTextTooltipClassAndPercentage) {
    StatusState state = sampleState();
    const std::string line = StatusLine::waybar(state.figures, QuotaSettings{});
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line; the tooltip's breaks are escaped";
    const Json module = Json::parse(line);
    EXPECT_EQ(module["text"], "73% C 13% M 50%");
    EXPECT_EQ(module["class"], "ample");
    EXPECT_EQ(module["percentage"], 73);
    EXPECT_EQ(module["tooltip"].get<std::string>(),
              "剩余 73% · 充沛 · 已校准\n5 小时已用 2.65M / 10.0M\n速度 1.3K/分钟\n回血 10m · 全部恢复 2h 5m\n"
              "按当前速度约 1h 0m 后用尽\nCPU 13% · RAM 50%");

    // Without a next recovery the recovery line disappears. A zero time to the limit is replaced
    // by its own exhausted line between the other lines.
    state.figures.isOverQuota = true;
    state.figures.remainingRatio = 0;
    state.figures.nextRecoveryInSeconds.reset();
    state.figures.secondsUntilLimit = 0;
    const Json over = Json::parse(StatusLine::waybar(state.figures, QuotaSettings{}));
    EXPECT_EQ(over["class"], "over-quota");
    EXPECT_EQ(over["percentage"], 0);
    EXPECT_EQ(over["tooltip"].get<std::string>().find("回血"), std::string::npos);
    EXPECT_NE(over["tooltip"].get<std::string>().find("\n额度已用尽\n"), std::string::npos);
}

// The tray's tooltip says the same in the interface's language: every text goes through the
// translator the tray passes, the level's word included; Waybar's keeps the source texts.
TEST(StatusLineTest, TooltipTextsGoThroughTheTranslator) {
    // The brackets mark every translated fragment: the level word is translated and nested inside
    // the first line's translation, while the resource line stays untranslated.
    const Translate bracketed = [](const char* source) { return "<" + std::string(source) + ">"; };
    EXPECT_EQ(StatusLine::tooltip(sampleState().figures, bracketed),
              "<剩余 73% · <充沛>>< · 已校准>\n<5 小时已用 2.65M / 10.0M>\n<速度 1.3K/分钟>\n"
              "<回血 10m · 全部恢复 2h 5m>\n<按当前速度约 1h 0m 后用尽>\nCPU 13% · RAM 50%");
}

}  // namespace
}  // namespace halvorn
