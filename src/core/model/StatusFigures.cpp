/*
 * Turns quota and system figures into the whole percentages and short texts that the status
 * surfaces show. Every ratio passes through roundedPercent into wholePercent, which rounds half
 * away from zero. It maps non-finite values to 0 and huge ones to the int64 limits, so the final
 * cast never receives a value that int64 cannot hold. The two quota-text functions share one
 * helper and differ only in the separator placed between percent and tokens.
 */
#include "model/StatusFigures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/TokenTotals.h"
#include "text/TokenFormatter.h"

namespace halvorn::StatusFigures {

namespace {

std::string percentText(const DisplayFigures& figures) { return std::to_string(remainingPercent(figures)) + "%"; }

std::string tokenText(const DisplayFigures& figures) {
    return TokenFormatter::compact(static_cast<double>(figures.actualTokens5h));
}

std::string quotaText(const DisplayFigures& figures, QuotaBarFormat format, const char* separator) {
    switch (format) {
        case QuotaBarFormat::remainingPercent: return percentText(figures);
        case QuotaBarFormat::actualTokens: return tokenText(figures);
        case QuotaBarFormat::both: return percentText(figures) + separator + tokenText(figures);
    }
    // Reached only with a value outside the enum's cases, and then gives the percent text alone.
    return percentText(figures);
}

}  // namespace

int64_t wholePercent(double percent) {
    // For example, 12.5 gives 13, -12.5 gives -13, NaN and infinities give 0, and 1e300 gives the
    // int64 maximum.
    const double value = std::round(percent);  // std::round goes half away from zero
    if (!std::isfinite(value)) return 0;
    // 2^63 is exact in a double; anything at or past it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) return std::numeric_limits<int64_t>::max();
    if (value < -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The ratio is not limited to 0...1: 1.234 gives 123 and -0.5 gives -50.
int64_t roundedPercent(double ratio) { return wholePercent(ratio * 100); }

int64_t clampedPercent(double ratio) {
    if (std::isnan(ratio)) return 0;
    // The ratio is held to 0...1, so 1.3 gives 100 and -0.2 gives 0.
    return roundedPercent(std::clamp(ratio, 0.0, 1.0));
}

int64_t remainingPercent(const QuotaSnapshot& snapshot) { return roundedPercent(snapshot.remainingRatio); }

int64_t remainingPercent(const DisplayFigures& figures) { return roundedPercent(figures.remainingRatio); }

int64_t cpuPercent(const SystemMetrics& metrics) { return roundedPercent(metrics.cpuUsageRatio); }

int64_t cpuPercent(const DisplayFigures& figures) { return roundedPercent(figures.cpuUsageRatio); }

double memoryRatio(const SystemMetrics& metrics) { return metrics.memoryUsageRatio(); }

double memoryRatio(const DisplayFigures& figures) {
    return memoryUsageRatio(figures.memoryUsedBytes, figures.memoryTotalBytes);
}

int64_t memoryPercent(const SystemMetrics& metrics) { return roundedPercent(memoryRatio(metrics)); }

int64_t memoryPercent(const DisplayFigures& figures) { return roundedPercent(memoryRatio(figures)); }

int64_t actualTokens5h(const QuotaSnapshot& snapshot) {
    return saturatingAdd(snapshot.totals5h.inputTokens, snapshot.totals5h.outputTokens);
}

int64_t cacheHitPercent(const TokenTotals& totals) {
    const double input = static_cast<double>(totals.inputTokens) + static_cast<double>(totals.cacheReadTokens);
    // This is the share of input tokens served from cache: 300 input and 100 cache-read give 100 /
    // 400, which is 25. With no input at all the result is 0 instead of a division by zero.
    if (input < 1) return 0;
    return roundedPercent(static_cast<double>(totals.cacheReadTokens) / input);
}

// The result is kept to 1...100, so a ratio of 0 gives 1 and 1.2 gives 100.
int64_t syncSeedPercent(double remainingRatio) { return std::clamp<int64_t>(roundedPercent(remainingRatio), 1, 100); }

std::string formatQuotaText(const DisplayFigures& figures, QuotaBarFormat format) {
    // The middle dot has no spaces around it here, while formattedQuota puts a space on each side.
    return quotaText(figures, format, "\u00B7");
}

std::string formattedQuota(const DisplayFigures& figures, QuotaBarFormat format) {
    return quotaText(figures, format, " \u00B7 ");
}

std::string stackedCpuLine(const DisplayFigures& figures) { return "C " + std::to_string(cpuPercent(figures)) + "%"; }

std::string stackedMemoryLine(const DisplayFigures& figures) {
    return "M " + std::to_string(memoryPercent(figures)) + "%";
}

std::string inlineResourceLine(const DisplayFigures& figures) {
    return "CPU " + std::to_string(cpuPercent(figures)) + "% \u00B7 RAM " + std::to_string(memoryPercent(figures)) +
           "%";
}

// There are three cases. With no value, the limit is not reached within five hours; with zero or
// less, it has already been reached; otherwise the template is localised first and its %1 is
// filled with the formatted duration.
std::string timeToLimitText(std::optional<double> secondsUntilLimit, Translate localize) {
    if (!secondsUntilLimit) return localize(HALVORN_TR_NOOP("Core", "按当前速度 5 小时内不会用尽"));
    if (*secondsUntilLimit <= 0) return localize(HALVORN_TR_NOOP("Core", "额度已用尽"));
    return fillTemplate(localize(HALVORN_TR_NOOP("Core", "按当前速度约 %1 后用尽")),
                        {TokenFormatter::duration(secondsUntilLimit)});
}

}  // namespace halvorn::StatusFigures
