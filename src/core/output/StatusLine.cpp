/*
 * Builds the status line, the tooltip and the Waybar JSON from one DisplayFigures value. Every
 * figure and format comes from StatusFigures, so all three say the same. waybar reuses text, with
 * its default alone placement, and the untranslated tooltip.
 */
#include "StatusLine.h"

#include <nlohmann/json.hpp>

#include "model/QuotaLevel.h"
#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn::StatusLine {

namespace {

std::string resourceText(const DisplayFigures& figures, ResourceBarStyle style) {
    if (style == ResourceBarStyle::compactStacked) {
        // The two stacked lines are joined by one space, as in "C 12% M 48%".
        return StatusFigures::stackedCpuLine(figures) + " " + StatusFigures::stackedMemoryLine(figures);
    }
    return StatusFigures::inlineResourceLine(figures);
}

}  // namespace

std::string text(const DisplayFigures& figures, const QuotaSettings& settings, Placement placement) {
    std::string line;
    if (settings.showQuotaInBar) line = StatusFigures::formatQuotaText(figures, settings.quotaBarFormat);
    if (settings.showResourcesInBar) {
        // A space separates the parts only when a quota text came first; both settings on with the
        // percent format give "73% CPU 12% · RAM 48%".
        if (!line.empty()) line += " ";
        line += resourceText(figures, settings.resourceBarStyle);
    }
    if (line.empty() && placement == Placement::alone) {
        line = StatusFigures::formatQuotaText(figures, QuotaBarFormat::remainingPercent);
    }
    return line;
}

std::string tooltip(const DisplayFigures& figures, Translate localize) {
    const QuotaLevel level = quotaLevel(figures.remainingRatio, figures.isOverQuota);
    std::string lines = fillTemplate(
        localize(HALVORN_TR_NOOP("Core", "剩余 %1% · %2")),
        {std::to_string(StatusFigures::remainingPercent(figures)), localize(quotaLevelLabel(level).data())});
    // The calibrated note extends the first line rather than starting a new one.
    if (figures.isCalibrated) lines += localize(HALVORN_TR_NOOP("Core", " · 已校准"));
    lines += "\n" + fillTemplate(localize(HALVORN_TR_NOOP("Core", "5 小时已用 %1 / %2")),
                                 {TokenFormatter::compactInt(figures.actualTokens5h),
                                  TokenFormatter::compact(figures.budget5h)});
    lines += "\n" + fillTemplate(localize(HALVORN_TR_NOOP("Core", "速度 %1/分钟")),
                                 {TokenFormatter::compact(figures.burnRateTokensPerMinute)});
    // The recovery line appears only when a next recovery time is known.
    if (figures.nextRecoveryInSeconds) {
        lines += "\n" + fillTemplate(localize(HALVORN_TR_NOOP("Core", "回血 %1 · 全部恢复 %2")),
                                     {TokenFormatter::duration(figures.nextRecoveryInSeconds),
                                      TokenFormatter::duration(figures.fullResetInSeconds)});
    }
    lines += "\n" + StatusFigures::timeToLimitText(figures.secondsUntilLimit, localize);
    lines += "\n" + StatusFigures::inlineResourceLine(figures);
    // Lines are joined by newlines, with none after the last.
    return lines;
}

std::string waybar(const DisplayFigures& figures, const QuotaSettings& settings) {
    // text runs with the alone placement here, so with both bar settings off "text" falls back to
    // the remaining percent; "class" and "percentage" read the same figures as the tooltip.
    const nlohmann::json line{
        {"text", text(figures, settings)},
        {"tooltip", tooltip(figures)},
        {"class", std::string(quotaLevelName(quotaLevel(figures.remainingRatio, figures.isOverQuota)))},
        {"percentage", StatusFigures::remainingPercent(figures)},
    };
    // Every text here is built from our own UTF-8 literals and digits, so dumping cannot throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace halvorn::StatusLine
