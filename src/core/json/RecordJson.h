#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/ConversationRecord.h"
#include "model/QuotaSnapshot.h"
#include "model/StepUsage.h"
#include "model/SystemMetrics.h"
#include "model/TimeBucket.h"
#include "model/TokenTotals.h"
#include "output/HeadlessDumpReport.h"

// The JSON forms of the records: keys equal the field names, derived values are never written,
// absent optionals are left out. Decoding is strict: every required key with its JSON type, the
// optional ones missing or null; anything else fails the whole value.
namespace halvorn {

enum class InstantForm {
    iso8601Seconds,             // "2025-01-31T04:05:06Z", the headless report's form
    secondsSinceReferenceDate,  // a JSON number
};

// Encoding fails only for an instant the chosen form cannot hold (a non-finite one as ISO text).
std::optional<nlohmann::json> toJson(const StepUsage& value, InstantForm form = InstantForm::iso8601Seconds);
std::optional<nlohmann::json> toJson(const ConversationRecord& value, InstantForm form = InstantForm::iso8601Seconds);
nlohmann::json toJson(const TokenTotals& value);
std::optional<nlohmann::json> toJson(const TimeBucket& value, InstantForm form = InstantForm::iso8601Seconds);
std::optional<nlohmann::json> toJson(const ConversationSummary& value, InstantForm form = InstantForm::iso8601Seconds);
std::optional<nlohmann::json> toJson(const QuotaSnapshot& value, InstantForm form = InstantForm::iso8601Seconds);
std::optional<nlohmann::json> toJson(const SystemMetrics& value, InstantForm form = InstantForm::iso8601Seconds);
std::optional<nlohmann::json> toJson(const HeadlessDumpReport& value, InstantForm form = InstantForm::iso8601Seconds);

template <typename T>
std::optional<T> fromJson(const nlohmann::json& json, InstantForm form = InstantForm::iso8601Seconds);

template <>
std::optional<StepUsage> fromJson(const nlohmann::json&, InstantForm);
template <>
std::optional<ConversationRecord> fromJson(const nlohmann::json&, InstantForm);
template <>
std::optional<TokenTotals> fromJson(const nlohmann::json&, InstantForm);
template <>
std::optional<TimeBucket> fromJson(const nlohmann::json&, InstantForm);
template <>
std::optional<ConversationSummary> fromJson(const nlohmann::json&, InstantForm);
template <>
std::optional<QuotaSnapshot> fromJson(const nlohmann::json&, InstantForm);
template <>
std::optional<SystemMetrics> fromJson(const nlohmann::json&, InstantForm);
template <>
std::optional<HeadlessDumpReport> fromJson(const nlohmann::json&, InstantForm);

// The headless report as printed: pretty, keys sorted at every level, instants as ISO text, no
// trailing line feed. Nothing when a value cannot be encoded (a non-finite number, an instant out
// of range, text that is not valid UTF-8).
std::optional<std::string> encodeReport(const HeadlessDumpReport& report);

}  // namespace halvorn
