#include "StatusState.h"

#include <cmath>

#include "JsonFields.h"
#include "model/StatusFigures.h"

namespace halvorn {

namespace {

using Json = nlohmann::json;
using namespace json_fields;

Json optionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

StatusState makeStatusState(const QuotaSnapshot& snapshot, const SystemMetrics& metrics,
                            std::optional<double> secondsUntilLimit, Instant updatedAt, std::optional<int64_t> pid) {
    StatusState state;
    state.remainingRatio = snapshot.remainingRatio;
    state.usedRatio = snapshot.usedRatio;
    state.actualTokens5h = StatusFigures::actualTokens5h(snapshot);
    state.budget5h = snapshot.budget5h;
    state.isOverQuota = snapshot.isOverQuota;
    state.isCalibrated = snapshot.isCalibrated;
    state.isActivelyRunning = snapshot.isActivelyRunning;
    state.burnRateTokensPerMinute = snapshot.burnRateTokensPerMinute;
    state.nextRecoveryInSeconds = snapshot.nextRecoveryInSeconds;
    state.fullResetInSeconds = snapshot.fullResetInSeconds;
    state.secondsUntilLimit = secondsUntilLimit;
    state.cpuUsageRatio = metrics.cpuUsageRatio;
    state.memoryUsedBytes = metrics.memoryUsedBytes;
    state.memoryTotalBytes = metrics.memoryTotalBytes;
    state.updatedAt = updatedAt;
    state.pid = pid;
    return state;
}

QuotaSnapshot quotaFigures(const StatusState& state) {
    QuotaSnapshot snapshot;
    snapshot.generatedAt = state.updatedAt;
    snapshot.budget5h = state.budget5h;
    snapshot.remainingRatio = state.remainingRatio;
    snapshot.usedRatio = state.usedRatio;
    snapshot.isOverQuota = state.isOverQuota;
    snapshot.isCalibrated = state.isCalibrated;
    snapshot.isActivelyRunning = state.isActivelyRunning;
    snapshot.burnRateTokensPerMinute = state.burnRateTokensPerMinute;
    snapshot.nextRecoveryInSeconds = state.nextRecoveryInSeconds;
    snapshot.fullResetInSeconds = state.fullResetInSeconds;
    // The split between input and output is not kept; only their sum is ever shown.
    snapshot.totals5h.inputTokens = state.actualTokens5h;
    return snapshot;
}

SystemMetrics metricsFigures(const StatusState& state) {
    return SystemMetrics::make(state.updatedAt, state.cpuUsageRatio, state.memoryUsedBytes, state.memoryTotalBytes);
}

std::optional<std::string> encodeStatusState(const StatusState& state) {
    const auto iso = formatIso8601Utc(state.updatedAt);
    if (!iso) return std::nullopt;
    const QuotaSnapshot quota = quotaFigures(state);
    const SystemMetrics metrics = metricsFigures(state);
    const Json document{
        {"version", StatusState::formatVersion},
        {"remainingPercent", StatusFigures::remainingPercent(quota)},
        {"remainingRatio", state.remainingRatio},
        {"usedPercent", StatusFigures::roundedPercent(state.usedRatio)},
        {"usedRatio", state.usedRatio},
        {"actualTokens5h", state.actualTokens5h},
        {"budget5h", state.budget5h},
        {"isOverQuota", state.isOverQuota},
        {"isCalibrated", state.isCalibrated},
        {"isActivelyRunning", state.isActivelyRunning},
        {"burnRateTokensPerMinute", state.burnRateTokensPerMinute},
        {"nextRecoveryInSeconds", optionalNumber(state.nextRecoveryInSeconds)},
        {"fullResetInSeconds", optionalNumber(state.fullResetInSeconds)},
        {"secondsUntilLimit", optionalNumber(state.secondsUntilLimit)},
        {"cpuPercent", StatusFigures::cpuPercent(metrics)},
        {"cpuUsageRatio", state.cpuUsageRatio},
        {"memoryPercent", StatusFigures::memoryPercent(metrics)},
        {"memoryUsedBytes", state.memoryUsedBytes},
        {"memoryTotalBytes", state.memoryTotalBytes},
        {"updatedAt", *iso},
        {"updatedAtUnix", static_cast<int64_t>(std::floor(state.updatedAt.unixSeconds()))},
        {"pid", state.pid ? Json(*state.pid) : Json(nullptr)},
    };
    try {
        return document.dump();
    } catch (const Json::exception&) {
        return std::nullopt;  // text that is not UTF-8 cannot occur here, but dump would throw on it
    }
}

std::optional<StatusState> decodeStatusState(std::string_view text) {
    const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    int64_t version = 0;
    if (!requiredInt64(document, "version", version) || version != StatusState::formatVersion) return std::nullopt;

    StatusState state;
    std::string iso;
    const bool complete = requiredDouble(document, "remainingRatio", state.remainingRatio) &&
                          requiredDouble(document, "usedRatio", state.usedRatio) &&
                          requiredInt64(document, "actualTokens5h", state.actualTokens5h) &&
                          requiredDouble(document, "budget5h", state.budget5h) &&
                          requiredBool(document, "isOverQuota", state.isOverQuota) &&
                          requiredBool(document, "isCalibrated", state.isCalibrated) &&
                          requiredBool(document, "isActivelyRunning", state.isActivelyRunning) &&
                          requiredDouble(document, "burnRateTokensPerMinute", state.burnRateTokensPerMinute) &&
                          optional(document, "nextRecoveryInSeconds", state.nextRecoveryInSeconds, toDouble) &&
                          optional(document, "fullResetInSeconds", state.fullResetInSeconds, toDouble) &&
                          optional(document, "secondsUntilLimit", state.secondsUntilLimit, toDouble) &&
                          requiredDouble(document, "cpuUsageRatio", state.cpuUsageRatio) &&
                          requiredUInt64(document, "memoryUsedBytes", state.memoryUsedBytes) &&
                          requiredUInt64(document, "memoryTotalBytes", state.memoryTotalBytes) &&
                          requiredString(document, "updatedAt", iso) && optional(document, "pid", state.pid, toInt64);
    if (!complete) return std::nullopt;
    const auto updatedAt = parseIso8601(iso);
    if (!updatedAt) return std::nullopt;
    state.updatedAt = *updatedAt;
    return state;
}

}  // namespace halvorn
