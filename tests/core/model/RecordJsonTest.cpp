/*
 * Tests the JSON form of the report records. toJson returns nothing when a record cannot be
 * encoded, and fromJson returns nothing unless each required key is present with the right type.
 * Instants are written as ISO text by default, or as seconds since the reference date when
 * InstantForm::secondsSinceReferenceDate is passed; each test reads back with the form it wrote.
 * encodeReport turns a snapshot and its metrics into the final pretty text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "json/RecordJson.h"

namespace halvorn {
namespace {

using Json = nlohmann::json;

// Whole-second instants, so the report's ISO form carries them exactly.
const Instant t0 = Instant::fromUnixSeconds(1738296306.0);

// Gives the fields values other than their defaults, so a dropped or swapped key shows up in the
// round trips. nextRecoveryInSeconds stays unset so that an absent optional is tested too.
QuotaSnapshot sampleSnapshot() {
    QuotaSnapshot s;
    s.generatedAt = t0;
    s.budget5h = 10000000;
    s.remainingRatio = 0.52;
    s.usedRatio = 0.48;
    s.isCalibrated = true;
    s.tokensAfterSync = 1234;
    s.isActivelyRunning = true;
    s.activeConversationCount5h = 2;
    s.burnRateTokensPerMinute = 12.5;
    s.fullResetInSeconds = 3600.5;
    s.totals5h = {1200, 30000, 300, 1};
    s.totalsToday = {1, 2, 3, 4};
    s.buckets5h = {{0, "09:40", t0, t0 + 1200, 1500, 1}, {1, "10:00", t0 + 1200, t0 + 2400, 0, 0}};
    s.buckets7d = {{6, "今", t0, t0 + 86400, 7, 1}};
    s.recentConversations = {{"abc", "标题 🎉", "Claude Sonnet", t0 + 5, 1, 1500, 9000, 0.25}};
    return s;
}

TEST(RecordJsonTest, SnapshotRoundTripsWithoutAbsentOptionals) {
    const QuotaSnapshot snapshot = sampleSnapshot();
    const auto json = toJson(snapshot);
    ASSERT_TRUE(json);
    EXPECT_FALSE(json->contains("nextRecoveryInSeconds"));
    // fullResetInSeconds keeps its fraction as a plain number, unlike an instant in the ISO form.
    EXPECT_EQ((*json)["fullResetInSeconds"], 3600.5);
    EXPECT_EQ((*json)["generatedAt"], "2025-01-31T04:05:06Z");
    EXPECT_FALSE((*json)["totals5h"].contains("actualTokens"));  // derived values are never written
    EXPECT_EQ(fromJson<QuotaSnapshot>(*json), snapshot);

    // The same through the numeric instant form, fractions included.
    QuotaSnapshot fractional = snapshot;
    // The ISO form would drop this quarter second, so this round trip can pass only through the
    // numeric form.
    fractional.generatedAt = t0 + 0.25;
    const auto numeric = toJson(fractional, InstantForm::secondsSinceReferenceDate);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(fromJson<QuotaSnapshot>(*numeric, InstantForm::secondsSinceReferenceDate), fractional);
}

TEST(RecordJsonTest, EveryRecordRoundTrips) {
    // A negative step index must survive the round trip as well.
    const StepUsage step{-1000001, t0, 1200, 30000, 300, "Gemini 3"};
    const ConversationRecord record{"id-1", "会话 id-1", "Gemini 3", t0 + 10, {step, step}};
    const SystemMetrics metrics = SystemMetrics::make(t0, 0.5, 17179869184ull, 34359738368ull);
    EXPECT_EQ(fromJson<StepUsage>(*toJson(step)), step);
    EXPECT_EQ(fromJson<ConversationRecord>(*toJson(record)), record);
    EXPECT_FALSE(toJson(record)->contains("foldedSteps")) << "an unfolded record keeps its five keys";
    ConversationRecord folded = record;
    // The fold is written as its own foldedSteps object and must come back whole in both instant
    // forms.
    folded.foldedSteps = FoldedSteps{3, 4500, t0 - 86400, t0 - 90000};
    EXPECT_EQ(fromJson<ConversationRecord>(*toJson(folded)), folded);
    EXPECT_EQ(fromJson<ConversationRecord>(*toJson(folded, InstantForm::secondsSinceReferenceDate),
                                           InstantForm::secondsSinceReferenceDate),
              folded);
    EXPECT_EQ(fromJson<SystemMetrics>(*toJson(metrics)), metrics);
    const HeadlessDumpReport report{sampleSnapshot(), metrics};
    const auto decoded = fromJson<HeadlessDumpReport>(*toJson(report));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->quotaSnapshot, report.quotaSnapshot);
    EXPECT_EQ(decoded->systemMetrics, report.systemMetrics);
}

// Both helpers take the object by value, so each test case changes its own copy and the base stays
// as encoded.
Json with(Json json, const char* key, Json value) {
    json[key] = std::move(value);
    return json;
}

Json without(Json json, const char* key) {
    json.erase(key);
    return json;
}

TEST(RecordJsonTest, DecodingIsStrict) {
    // Each case changes one thing in a valid step. Extra keys are ignored and a float with no
    // fraction counts as an integer. A missing, null or wrongly typed required key, a fraction, a
    // value past int64, an unreadable timestamp or a value that is not an object each fail.
    const Json step = *toJson(StepUsage{7, t0, 1, 2, 3, "Auto"});
    const struct {
        const char* what;
        Json json;
        bool decodes;
    } cases[] = {
        {"as written", step, true},
        {"unknown key ignored", with(step, "extra", "x"), true},
        {"integral float is an integer", with(step, "inputTokens", 3.0), true},
        {"missing modelName", without(step, "modelName"), false},
        {"missing timestamp", without(step, "timestamp"), false},
        {"null required key", with(step, "outputTokens", nullptr), false},
        {"string for integer", with(step, "inputTokens", "1"), false},
        {"fraction for integer", with(step, "inputTokens", 3.5), false},
        {"integer beyond int64", with(step, "inputTokens", 18446744073709551615ull), false},
        {"number for string", with(step, "modelName", 1), false},
        {"unparsable instant", with(step, "timestamp", "yesterday"), false},
        {"not an object", Json::array({1, 2}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromJson<StepUsage>(c.json).has_value(), c.decodes) << c.what;
    }
}

TEST(RecordJsonTest, OptionalKeysMayBeMissingOrNullButNotMistyped) {
    Json json = *toJson(sampleSnapshot());
    // An optional key may be missing or null, and either way it is absent after decoding.
    json["nextRecoveryInSeconds"] = nullptr;
    json.erase("fullResetInSeconds");
    const auto decoded = fromJson<QuotaSnapshot>(json);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->nextRecoveryInSeconds || decoded->fullResetInSeconds);

    // An optional key that is present with the wrong type fails the whole snapshot instead of
    // being read as absent.
    json["nextRecoveryInSeconds"] = "soon";
    EXPECT_FALSE(fromJson<QuotaSnapshot>(json));

    Json nested = *toJson(sampleSnapshot());
    nested["buckets5h"][1].erase("label");
    EXPECT_FALSE(fromJson<QuotaSnapshot>(nested)) << "a bad list element fails the whole snapshot";

    const ConversationRecord record{"id-1", "t", "Auto", t0, {}, FoldedSteps{2, 10, t0, t0}};
    const Json folded = *toJson(record);
    // A null foldedSteps is read as no fold, so the record equals one built without it.
    EXPECT_EQ(fromJson<ConversationRecord>(with(folded, "foldedSteps", nullptr)),
              (ConversationRecord{"id-1", "t", "Auto", t0, {}}));
    Json partial = folded;
    partial["foldedSteps"].erase("lastTimestamp");
    EXPECT_FALSE(fromJson<ConversationRecord>(partial)) << "a fold is read whole or not at all";
    // An object holding only a count is a partial fold and fails.
    EXPECT_FALSE(fromJson<ConversationRecord>(with(folded, "foldedSteps", Json{{"count", 0}})));

    Json metrics = *toJson(SystemMetrics::make(t0, 0.5, 1, 2));
    metrics["memoryUsedBytes"] = -1;
    EXPECT_FALSE(fromJson<SystemMetrics>(metrics)) << "unsigned fields take no negative value";
}

TEST(RecordJsonTest, ReportIsPrettySortedAndRefusesWhatCannotBeEncoded) {
    const HeadlessDumpReport report{sampleSnapshot(), SystemMetrics::make(t0, 0.5, 1, 2)};
    // Keys are sorted at every level, indented by two spaces, and the text ends without a newline.
    const auto text = encodeReport(report);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("{\n  \"quotaSnapshot\": {\n    \"activeConversationCount5h\": 2,\n    \"buckets5h\": ["), 0u);
    EXPECT_LT(text->find("\"quotaSnapshot\""), text->find("\"systemMetrics\""));
    EXPECT_NE(text->back(), '\n');

    // Anything the encoder cannot write makes the whole report nothing: a NaN rate here, an
    // infinite instant and malformed title text below.
    HeadlessDumpReport nan = report;
    nan.quotaSnapshot.burnRateTokensPerMinute = std::nan("");
    EXPECT_EQ(encodeReport(nan), std::nullopt);

    HeadlessDumpReport infiniteInstant = report;
    infiniteInstant.systemMetrics.sampledAt = Instant{INFINITY};
    EXPECT_EQ(encodeReport(infiniteInstant), std::nullopt);

    HeadlessDumpReport badText = report;
    badText.quotaSnapshot.recentConversations[0].title = "\xff\xfe";
    EXPECT_EQ(encodeReport(badText), std::nullopt);
}

}  // namespace
}  // namespace halvorn
