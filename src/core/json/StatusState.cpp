/*
 * Carries the published figures to and from the state file. makeStatusState gathers them through
 * DisplayFigures::of. encodeStatusState writes the raw figures, whole percents derived by
 * StatusFigures and two forms of the instant. decodeStatusState reads back only the raw figures
 * and the ISO instant, so the derived values in a file play no part on input.
 */
#include "StatusState.h"

#include <cmath>

#include "JsonFields.h"
#include "model/StatusFigures.h"

namespace halvorn {

namespace {

using Json = nlohmann::json;
using namespace json_fields;

// An absent optional is written as an explicit null, so the key is always present; the decoder's
// optional() treats null as absent.
Json optionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

StatusState makeStatusState(const QuotaSnapshot& snapshot, const SystemMetrics& metrics, Instant updatedAt,
                            std::optional<int64_t> pid) {
    return StatusState{DisplayFigures::of(snapshot, metrics), updatedAt, pid};
}

std::optional<std::string> encodeStatusState(const StatusState& state) {
    // The instant is formatted first, so an instant formatIso8601Utc cannot render gives nothing
    // before any figure is built.
    const auto iso = formatIso8601Utc(state.updatedAt);
    if (!iso) return std::nullopt;
    const DisplayFigures& f = state.figures;
    // updatedAtUnix uses floor, not truncation: 1700000000.7 unix seconds becomes 1700000000, and
    // -0.5 becomes -1.
    const Json document{
        {"version", StatusState::formatVersion},
        {"remainingPercent", StatusFigures::remainingPercent(f)},
        {"remainingRatio", f.remainingRatio},
        {"usedPercent", StatusFigures::roundedPercent(f.usedRatio)},
        {"usedRatio", f.usedRatio},
        {"actualTokens5h", f.actualTokens5h},
        {"budget5h", f.budget5h},
        {"isOverQuota", f.isOverQuota},
        {"isCalibrated", f.isCalibrated},
        {"isActivelyRunning", f.isActivelyRunning},
        {"burnRateTokensPerMinute", f.burnRateTokensPerMinute},
        {"nextRecoveryInSeconds", optionalNumber(f.nextRecoveryInSeconds)},
        {"fullResetInSeconds", optionalNumber(f.fullResetInSeconds)},
        {"secondsUntilLimit", optionalNumber(f.secondsUntilLimit)},
        {"cpuPercent", StatusFigures::cpuPercent(f)},
        {"cpuUsageRatio", f.cpuUsageRatio},
        {"memoryPercent", StatusFigures::memoryPercent(f)},
        {"memoryUsedBytes", f.memoryUsedBytes},
        {"memoryTotalBytes", f.memoryTotalBytes},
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
    // With exceptions turned off, the library returns a discarded value for malformed text. That
    // value is not an object, so it fails the next check.
    const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    int64_t version = 0;
    // The version is checked before any figure, so a file of another version is refused even when
    // its fields would read.
    if (!requiredInt64(document, "version", version) || version != StatusState::formatVersion) return std::nullopt;

    StatusState state;
    DisplayFigures& f = state.figures;
    std::string iso;
    // The derived percents and updatedAtUnix are never read, so a file whose percents disagree
    // with its ratios still decodes. The instant comes only from the ISO text in updatedAt.
    const bool complete = requiredDouble(document, "remainingRatio", f.remainingRatio) &&
                          requiredDouble(document, "usedRatio", f.usedRatio) &&
                          requiredInt64(document, "actualTokens5h", f.actualTokens5h) &&
                          requiredDouble(document, "budget5h", f.budget5h) &&
                          requiredBool(document, "isOverQuota", f.isOverQuota) &&
                          requiredBool(document, "isCalibrated", f.isCalibrated) &&
                          requiredBool(document, "isActivelyRunning", f.isActivelyRunning) &&
                          requiredDouble(document, "burnRateTokensPerMinute", f.burnRateTokensPerMinute) &&
                          optional(document, "nextRecoveryInSeconds", f.nextRecoveryInSeconds, toDouble) &&
                          optional(document, "fullResetInSeconds", f.fullResetInSeconds, toDouble) &&
                          optional(document, "secondsUntilLimit", f.secondsUntilLimit, toDouble) &&
                          requiredDouble(document, "cpuUsageRatio", f.cpuUsageRatio) &&
                          requiredUInt64(document, "memoryUsedBytes", f.memoryUsedBytes) &&
                          requiredUInt64(document, "memoryTotalBytes", f.memoryTotalBytes) &&
                          requiredString(document, "updatedAt", iso) && optional(document, "pid", state.pid, toInt64);
    if (!complete) return std::nullopt;
    // Held as a sample is, so a file written by something else shows the percents the program would.
    f.cpuUsageRatio = heldCpuUsageRatio(f.cpuUsageRatio);
    // The ISO text is parsed only after every figure has been read; text that parseIso8601 rejects
    // discards the otherwise complete state.
    const auto updatedAt = parseIso8601(iso);
    if (!updatedAt) return std::nullopt;
    state.updatedAt = *updatedAt;
    return state;
}

}  // namespace halvorn
