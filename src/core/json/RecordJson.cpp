/*
 * Encodes the model records into JSON and decodes them back, with instants written either as a raw
 * seconds count or as ISO 8601 text, as `form` picks. Encoding recurses through the encode
 * overloads; an instant that cannot be formatted throws Unencodable, which guarded turns into an
 * empty result at the public toJson. Decoding goes through the fromJson specializations, which
 * read every required key and fail the whole record at the first missing or mistyped one.
 * encodeReport adds a finiteness check and a strict UTF-8 dump on top of the report's encoding.
 */
#include "RecordJson.h"

#include <cmath>

#include "JsonFields.h"

namespace halvorn {

namespace {

using Json = nlohmann::json;
using namespace json_fields;

// Thrown inside this file only; every public function catches it.
struct Unencodable {};

// In seconds form the double is written as it is; in ISO form an instant that formatIso8601Utc
// cannot render aborts the whole encode.
Json instantJson(Instant instant, InstantForm form) {
    if (form == InstantForm::secondsSinceReferenceDate) return instant.secondsSinceReferenceDate;
    auto text = formatIso8601Utc(instant);
    if (!text) throw Unencodable{};
    return *text;
}

// A missing key fails. In seconds form any JSON number is accepted, in ISO form only a string
// parseIso8601 accepts; `out` changes only on success.
bool readInstant(const Json& object, std::string_view key, Instant& out, InstantForm form) {
    const Json* value = find(object, key);
    if (value == nullptr) return false;
    if (form == InstantForm::secondsSinceReferenceDate) return toDouble(*value, out.secondsSinceReferenceDate);
    if (!value->is_string()) return false;
    const auto parsed = parseIso8601(value->get_ref<const std::string&>());
    if (!parsed) return false;
    out = *parsed;
    return true;
}

// Clears and refills `out`; one bad element fails the list, leaving the elements decoded before it
// in `out`. An empty array gives an empty list, but a non-array fails.
template <typename T>
bool readList(const Json& object, std::string_view key, std::vector<T>& out, InstantForm form) {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_array()) return false;
    out.clear();
    out.reserve(value->size());
    for (const Json& element : *value) {
        auto decoded = fromJson<T>(element, form);
        if (!decoded) return false;
        out.push_back(std::move(*decoded));
    }
    return true;
}

// The nested value is decoded with the same form, and `out` is overwritten only when the whole
// nested record decodes.
template <typename T>
bool readNested(const Json& object, std::string_view key, T& out, InstantForm form) {
    const Json* value = find(object, key);
    if (value == nullptr) return false;
    auto decoded = fromJson<T>(*value, form);
    if (!decoded) return false;
    out = std::move(*decoded);
    return true;
}

// modelName goes out as its plain string; the decoder rebuilds it with ModelName from that string.
Json encode(const StepUsage& v, InstantForm form) {
    return Json{{"stepIndex", v.stepIndex},       {"timestamp", instantJson(v.timestamp, form)},
                {"inputTokens", v.inputTokens},   {"cacheReadTokens", v.cacheReadTokens},
                {"outputTokens", v.outputTokens}, {"modelName", v.modelName.str()}};
}

Json encode(const TimeBucket& v, InstantForm form) {
    return Json{{"id", v.id},
                {"label", v.label},
                {"startDate", instantJson(v.startDate, form)},
                {"endDate", instantJson(v.endDate, form)},
                {"actualTokens", v.actualTokens},
                {"stepCount", v.stepCount}};
}

Json encode(const ConversationSummary& v, InstantForm form) {
    return Json{{"id", v.id},
                {"title", v.title},
                {"modelName", v.modelName},
                {"lastActiveAt", instantJson(v.lastActiveAt, form)},
                {"stepCount5h", v.stepCount5h},
                {"actualTokens5h", v.actualTokens5h},
                {"totalActualTokens", v.totalActualTokens},
                {"shareOf5h", v.shareOf5h}};
}

// Works for any iterable of encodable elements, StepList included; an empty list gives an empty
// array.
template <typename List>
Json encodeList(const List& list, InstantForm form) {
    Json array = Json::array();
    for (const auto& element : list) array.push_back(encode(element, form));
    return array;
}

Json encode(const ConversationRecord& v, InstantForm form) {
    Json json{{"id", v.id.str()},
              {"title", v.title.str()},
              {"currentModel", v.currentModel.str()},
              {"lastModifiedAt", instantJson(v.lastModifiedAt, form)},
              {"steps", encodeList(v.steps, form)}};
    // Only a folded record has the key, so an unfolded one keeps exactly the five keys it always had.
    if (!v.foldedSteps.empty()) {
        // Each of the two instants here can throw, so a fold with an unrenderable time fails the
        // whole record.
        json["foldedSteps"] = Json{{"count", v.foldedSteps.count},
                                   {"actualTokens", v.foldedSteps.actualTokens},
                                   {"newestTimestamp", instantJson(v.foldedSteps.newestTimestamp, form)},
                                   {"lastTimestamp", instantJson(v.foldedSteps.lastTimestamp, form)}};
        // The slots key appears only when there is per-slot data; the decoder reads its absence as
        // no slots.
        if (!v.foldedSteps.perSlot.empty()) {
            Json slots = Json::array();
            for (const UsageSlot& slot : v.foldedSteps.perSlot) {
                slots.push_back(Json{{"index", slot.index},
                                     {"steps", slot.steps},
                                     {"inputTokens", slot.inputTokens},
                                     {"outputTokens", slot.outputTokens},
                                     {"cacheReadTokens", slot.cacheReadTokens},
                                     {"firstTimestamp", instantJson(slot.firstTimestamp, form)},
                                     {"lastTimestamp", instantJson(slot.lastTimestamp, form)}});
            }
            // Adds slots to the foldedSteps object built just above, inside the same record.
            json["foldedSteps"]["slots"] = std::move(slots);
        }
    }
    return json;
}

Json encode(const QuotaSnapshot& v, InstantForm form) {
    // The totals go through toJson(TokenTotals), which holds no instants and so cannot throw
    // Unencodable.
    Json json{{"generatedAt", instantJson(v.generatedAt, form)},
              {"budget5h", v.budget5h},
              {"remainingRatio", v.remainingRatio},
              {"usedRatio", v.usedRatio},
              {"isOverQuota", v.isOverQuota},
              {"isCalibrated", v.isCalibrated},
              {"tokensAfterSync", v.tokensAfterSync},
              {"isActivelyRunning", v.isActivelyRunning},
              {"activeConversationCount5h", v.activeConversationCount5h},
              {"burnRateTokensPerMinute", v.burnRateTokensPerMinute},
              {"totals5h", toJson(v.totals5h)},
              {"totalsToday", toJson(v.totalsToday)},
              {"totals7d", toJson(v.totals7d)},
              {"buckets5h", encodeList(v.buckets5h, form)},
              {"bucketsToday", encodeList(v.bucketsToday, form)},
              {"buckets7d", encodeList(v.buckets7d, form)},
              {"recentConversations", encodeList(v.recentConversations, form)}};
    // Both recovery times are left out when absent; the decoder reads a missing key or null as
    // absent.
    if (v.nextRecoveryInSeconds) json["nextRecoveryInSeconds"] = *v.nextRecoveryInSeconds;
    if (v.fullResetInSeconds) json["fullResetInSeconds"] = *v.fullResetInSeconds;
    return json;
}

Json encode(const SystemMetrics& v, InstantForm form) {
    return Json{{"sampledAt", instantJson(v.sampledAt, form)},
                {"cpuUsageRatio", v.cpuUsageRatio},
                {"memoryUsedBytes", v.memoryUsedBytes},
                {"memoryTotalBytes", v.memoryTotalBytes}};
}

Json encode(const HeadlessDumpReport& v, InstantForm form) {
    return Json{{"quotaSnapshot", encode(v.quotaSnapshot, form)}, {"systemMetrics", encode(v.systemMetrics, form)}};
}

template <typename T>
std::optional<Json> guarded(const T& value, InstantForm form) {
    try {
        return encode(value, form);
    } catch (const Unencodable&) {
        return std::nullopt;
    }
}

// Recurses through arrays and objects. Integers are always finite, so only floating values are
// tested; an array holding 1 and a NaN double fails at the NaN.
bool allNumbersFinite(const Json& json) {
    if (json.is_number_float()) return std::isfinite(json.get<double>());
    if (json.is_structured()) {
        for (const Json& element : json) {
            if (!allNumbersFinite(element)) return false;
        }
    }
    return true;
}

}  // namespace

// Every public encoder goes through guarded, so an unrenderable instant gives nullopt instead of
// an exception.
std::optional<Json> toJson(const StepUsage& v, InstantForm form) { return guarded(v, form); }
std::optional<Json> toJson(const ConversationRecord& v, InstantForm form) { return guarded(v, form); }
std::optional<Json> toJson(const TimeBucket& v, InstantForm form) { return guarded(v, form); }
std::optional<Json> toJson(const ConversationSummary& v, InstantForm form) { return guarded(v, form); }
std::optional<Json> toJson(const QuotaSnapshot& v, InstantForm form) { return guarded(v, form); }
std::optional<Json> toJson(const SystemMetrics& v, InstantForm form) { return guarded(v, form); }
std::optional<Json> toJson(const HeadlessDumpReport& v, InstantForm form) { return guarded(v, form); }

// Holds no instant, so it takes no form and returns plain JSON.
Json toJson(const TokenTotals& v) {
    return Json{{"inputTokens", v.inputTokens},
                {"cacheReadTokens", v.cacheReadTokens},
                {"outputTokens", v.outputTokens},
                {"stepCount", v.stepCount}};
}

template <>
std::optional<StepUsage> fromJson(const Json& json, InstantForm form) {
    StepUsage v;
    std::string model;
    if (!requiredInt64(json, "stepIndex", v.stepIndex) || !readInstant(json, "timestamp", v.timestamp, form) ||
        !requiredInt64(json, "inputTokens", v.inputTokens) ||
        !requiredInt64(json, "cacheReadTokens", v.cacheReadTokens) ||
        !requiredInt64(json, "outputTokens", v.outputTokens) || !requiredString(json, "modelName", model)) {
        return std::nullopt;
    }
    v.modelName = ModelName(model);
    return v;
}

template <>
std::optional<ConversationRecord> fromJson(const Json& json, InstantForm form) {
    ConversationRecord v;
    std::string id, title, model;
    std::vector<StepUsage> steps;
    if (!requiredString(json, "id", id) || !requiredString(json, "title", title) ||
        !requiredString(json, "currentModel", model) || !readInstant(json, "lastModifiedAt", v.lastModifiedAt, form) ||
        !readList(json, "steps", steps, form)) {
        return std::nullopt;
    }
    v.id = SharedString(std::move(id));
    v.title = SharedString(std::move(title));
    v.currentModel = ModelName(model);
    v.steps = StepList(std::move(steps));
    // A missing or null foldedSteps leaves the record unfolded. A present one needs a count of at
    // least 1 and all four fields, or the whole record fails.
    if (const Json* folded = find(json, "foldedSteps"); folded != nullptr && !folded->is_null()) {
        if (!requiredInt64(*folded, "count", v.foldedSteps.count) || v.foldedSteps.count < 1 ||
            !requiredInt64(*folded, "actualTokens", v.foldedSteps.actualTokens) ||
            !readInstant(*folded, "newestTimestamp", v.foldedSteps.newestTimestamp, form) ||
            !readInstant(*folded, "lastTimestamp", v.foldedSteps.lastTimestamp, form)) {
            return std::nullopt;
        }
        // slots is optional, but when present it must be an array of objects, each with all seven
        // fields; one bad slot fails the record.
        if (const Json* slots = find(*folded, "slots"); slots != nullptr) {
            if (!slots->is_array()) return std::nullopt;
            for (const Json& item : *slots) {
                UsageSlot slot;
                if (!item.is_object() || !requiredInt64(item, "index", slot.index) ||
                    !requiredInt64(item, "steps", slot.steps) ||
                    !requiredInt64(item, "inputTokens", slot.inputTokens) ||
                    !requiredInt64(item, "outputTokens", slot.outputTokens) ||
                    !requiredInt64(item, "cacheReadTokens", slot.cacheReadTokens) ||
                    !readInstant(item, "firstTimestamp", slot.firstTimestamp, form) ||
                    !readInstant(item, "lastTimestamp", slot.lastTimestamp, form)) {
                    return std::nullopt;
                }
                v.foldedSteps.perSlot.push_back(slot);
            }
        }
    }
    return v;
}

template <>
std::optional<TokenTotals> fromJson(const Json& json, InstantForm) {
    TokenTotals v;
    if (!requiredInt64(json, "inputTokens", v.inputTokens) ||
        !requiredInt64(json, "cacheReadTokens", v.cacheReadTokens) ||
        !requiredInt64(json, "outputTokens", v.outputTokens) || !requiredInt64(json, "stepCount", v.stepCount)) {
        return std::nullopt;
    }
    return v;
}

template <>
std::optional<TimeBucket> fromJson(const Json& json, InstantForm form) {
    TimeBucket v;
    if (!requiredInt64(json, "id", v.id) || !requiredString(json, "label", v.label) ||
        !readInstant(json, "startDate", v.startDate, form) || !readInstant(json, "endDate", v.endDate, form) ||
        !requiredInt64(json, "actualTokens", v.actualTokens) || !requiredInt64(json, "stepCount", v.stepCount)) {
        return std::nullopt;
    }
    return v;
}

template <>
std::optional<ConversationSummary> fromJson(const Json& json, InstantForm form) {
    ConversationSummary v;
    if (!requiredString(json, "id", v.id) || !requiredString(json, "title", v.title) ||
        !requiredString(json, "modelName", v.modelName) || !readInstant(json, "lastActiveAt", v.lastActiveAt, form) ||
        !requiredInt64(json, "stepCount5h", v.stepCount5h) ||
        !requiredInt64(json, "actualTokens5h", v.actualTokens5h) ||
        !requiredInt64(json, "totalActualTokens", v.totalActualTokens) ||
        !requiredDouble(json, "shareOf5h", v.shareOf5h)) {
        return std::nullopt;
    }
    return v;
}

template <>
std::optional<QuotaSnapshot> fromJson(const Json& json, InstantForm form) {
    QuotaSnapshot v;
    if (!readInstant(json, "generatedAt", v.generatedAt, form) || !requiredDouble(json, "budget5h", v.budget5h) ||
        !requiredDouble(json, "remainingRatio", v.remainingRatio) || !requiredDouble(json, "usedRatio", v.usedRatio) ||
        !requiredBool(json, "isOverQuota", v.isOverQuota) || !requiredBool(json, "isCalibrated", v.isCalibrated) ||
        !requiredInt64(json, "tokensAfterSync", v.tokensAfterSync) ||
        !requiredBool(json, "isActivelyRunning", v.isActivelyRunning) ||
        !requiredInt64(json, "activeConversationCount5h", v.activeConversationCount5h) ||
        !requiredDouble(json, "burnRateTokensPerMinute", v.burnRateTokensPerMinute) ||
        !optional(json, "nextRecoveryInSeconds", v.nextRecoveryInSeconds, toDouble) ||
        !optional(json, "fullResetInSeconds", v.fullResetInSeconds, toDouble) ||
        !readNested(json, "totals5h", v.totals5h, form) || !readNested(json, "totalsToday", v.totalsToday, form) ||
        !readNested(json, "totals7d", v.totals7d, form) || !readList(json, "buckets5h", v.buckets5h, form) ||
        !readList(json, "bucketsToday", v.bucketsToday, form) || !readList(json, "buckets7d", v.buckets7d, form) ||
        !readList(json, "recentConversations", v.recentConversations, form)) {
        return std::nullopt;
    }
    return v;
}

template <>
std::optional<SystemMetrics> fromJson(const Json& json, InstantForm form) {
    SystemMetrics v;
    if (!readInstant(json, "sampledAt", v.sampledAt, form) || !requiredDouble(json, "cpuUsageRatio", v.cpuUsageRatio) ||
        !requiredUInt64(json, "memoryUsedBytes", v.memoryUsedBytes) ||
        !requiredUInt64(json, "memoryTotalBytes", v.memoryTotalBytes)) {
        return std::nullopt;
    }
    return v;
}

template <>
std::optional<HeadlessDumpReport> fromJson(const Json& json, InstantForm form) {
    HeadlessDumpReport v;
    if (!readNested(json, "quotaSnapshot", v.quotaSnapshot, form) ||
        !readNested(json, "systemMetrics", v.systemMetrics, form)) {
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> encodeReport(const HeadlessDumpReport& report) {
    // The report always uses the ISO 8601 form, so seconds-form output never reaches this text.
    const auto json = toJson(report, InstantForm::iso8601Seconds);
    // The platform's encoder refuses non-finite numbers; nlohmann would quietly print null.
    if (!json || !allNumbersFinite(*json)) return std::nullopt;
    try {
        // Two-space indent, and ensure_ascii off, so non-ASCII text stays as raw UTF-8 instead of
        // escapes.
        return json->dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception&) {
        return std::nullopt;  // text that is not valid UTF-8
    }
}

}  // namespace halvorn
