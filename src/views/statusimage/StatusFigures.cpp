/*
 * Derives the percentages and texts the status image shows from a quota snapshot and system
 * metrics. Every percentage goes through roundedPercent, so the same ratio rounds the same way in
 * each text.
 */
#include "StatusFigures.h"

#include <cmath>

#include "model/TokenFormatter.h"
#include "model/TokenTotals.h"

namespace halvorn::StatusFigures {

long long roundedPercent(double ratio) {
    // 0.125 gives 12.5 and rounds to 13.
    const double value = std::round(ratio * 100);  // std::round goes half away from zero
    // A NaN or infinite ratio gives 0.
    if (!std::isfinite(value)) return 0;
    return static_cast<long long>(value);
}

long long remainingPercent(const QuotaSnapshot& snapshot) { return roundedPercent(snapshot.remainingRatio); }

long long cpuPercent(const SystemMetrics& metrics) { return roundedPercent(metrics.cpuUsageRatio); }

double memoryRatio(const SystemMetrics& metrics) { return metrics.memoryUsageRatio(); }

long long memoryPercent(const SystemMetrics& metrics) { return roundedPercent(memoryRatio(metrics)); }

long long actualTokens5h(const QuotaSnapshot& snapshot) {
    // The sum goes through saturatingAdd rather than a plain +.
    return saturatingAdd(snapshot.totals5h.inputTokens, snapshot.totals5h.outputTokens);
}

std::string formatQuotaText(const QuotaSnapshot& snapshot, QuotaBarFormat format) {
    const std::string percent = std::to_string(remainingPercent(snapshot)) + "%";
    // The tokens are formatted whatever the format, including when only the percent is returned.
    const std::string tokens = TokenFormatter::compact(static_cast<double>(actualTokens5h(snapshot)));
    switch (format) {
        case QuotaBarFormat::remainingPercent: return percent;
        case QuotaBarFormat::actualTokens: return tokens;
        // The two parts are joined by a middle dot without spaces.
        case QuotaBarFormat::both: return percent + "\u00B7" + tokens;
    }
    // Reached only with a format outside the enum, which then shows the percent.
    return percent;
}

std::string stackedCpuLine(const SystemMetrics& metrics) { return "C " + std::to_string(cpuPercent(metrics)) + "%"; }

std::string stackedMemoryLine(const SystemMetrics& metrics) {
    return "M " + std::to_string(memoryPercent(metrics)) + "%";
}

std::string inlineResourceLine(const SystemMetrics& metrics) {
    return "CPU " + std::to_string(cpuPercent(metrics)) + "% \u00B7 RAM " + std::to_string(memoryPercent(metrics)) +
           "%";
}

}  // namespace halvorn::StatusFigures
