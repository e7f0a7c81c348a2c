#include "StatusLine.h"

#include <nlohmann/json.hpp>

#include "model/QuotaLevel.h"
#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn::StatusLine {

namespace {

std::string resourceText(const SystemMetrics& metrics, ResourceBarStyle style) {
    if (style == ResourceBarStyle::compactStacked) {
        return StatusFigures::stackedCpuLine(metrics) + " " + StatusFigures::stackedMemoryLine(metrics);
    }
    return StatusFigures::inlineResourceLine(metrics);
}

}  // namespace

std::string text(const StatusState& state, const QuotaSettings& settings) {
    const QuotaSnapshot quota = quotaFigures(state);
    std::string line;
    if (settings.showQuotaInBar) line = StatusFigures::formatQuotaText(quota, settings.quotaBarFormat);
    if (settings.showResourcesInBar) {
        if (!line.empty()) line += " ";
        line += resourceText(metricsFigures(state), settings.resourceBarStyle);
    }
    if (line.empty()) line = StatusFigures::formatQuotaText(quota, QuotaBarFormat::remainingPercent);
    return line;
}

std::string tooltip(const StatusState& state) {
    const QuotaSnapshot quota = quotaFigures(state);
    const SystemMetrics metrics = metricsFigures(state);
    const QuotaLevel level = quotaLevel(state.remainingRatio, state.isOverQuota);
    std::string lines =
        "剩余 " + std::to_string(StatusFigures::remainingPercent(quota)) + "% · " + std::string(quotaLevelLabel(level));
    if (state.isCalibrated) lines += " · 已校准";
    lines += "\n5 小时已用 " + TokenFormatter::compactInt(state.actualTokens5h) + " / " +
             TokenFormatter::compact(state.budget5h);
    lines += "\n速度 " + TokenFormatter::compact(state.burnRateTokensPerMinute) + "/分钟";
    if (state.nextRecoveryInSeconds) {
        lines += "\n回血 " + TokenFormatter::duration(state.nextRecoveryInSeconds) + " · 全部恢复 " +
                 TokenFormatter::duration(state.fullResetInSeconds);
    }
    lines += "\n" + StatusFigures::timeToLimitText(state.secondsUntilLimit);
    lines += "\n" + StatusFigures::inlineResourceLine(metrics);
    return lines;
}

std::string waybar(const StatusState& state, const QuotaSettings& settings) {
    const nlohmann::json line{
        {"text", text(state, settings)},
        {"tooltip", tooltip(state)},
        {"class", std::string(quotaLevelName(quotaLevel(state.remainingRatio, state.isOverQuota)))},
        {"percentage", StatusFigures::remainingPercent(quotaFigures(state))},
    };
    // Every text here is built from our own UTF-8 literals and digits, so dumping cannot throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace halvorn::StatusLine
