#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/DisplayFigures.h"
#include "model/QuotaSnapshot.h"
#include "model/SettingsEnums.h"
#include "model/SystemMetrics.h"
#include "model/TokenTotals.h"

// The figures and texts the surfaces show, each worked out in this one place: the tray picture,
// its label and tooltip, the popover, the capsule, the console and the rule that decides when a
// new snapshot is worth publishing all call these. Surfaces that show only the figures of
// DisplayFigures read them from that value; the others from the snapshot and the sample.
namespace halvorn::StatusFigures {

// A percent rounded half away from zero to a whole number. One that is not a finite number shows
// as 0; one too large for a whole number is held to the largest.
int64_t wholePercent(double percent);
// ratio x 100, rounded the same way.
int64_t roundedPercent(double ratio);
// The same for a ratio first held to 0 ... 1 (the gauges).
int64_t clampedPercent(double ratio);

int64_t remainingPercent(const QuotaSnapshot& snapshot);
int64_t remainingPercent(const DisplayFigures& figures);
int64_t cpuPercent(const SystemMetrics& metrics);
int64_t cpuPercent(const DisplayFigures& figures);
// Used over total, at most 1; 0 when the total is unknown (0).
double memoryRatio(const SystemMetrics& metrics);
double memoryRatio(const DisplayFigures& figures);
int64_t memoryPercent(const SystemMetrics& metrics);
int64_t memoryPercent(const DisplayFigures& figures);
// Input plus output tokens of the five-hour window; cache reads never count.
int64_t actualTokens5h(const QuotaSnapshot& snapshot);
// Cache reads over new input plus cache reads, as a whole percent; 0 when that sum is below one.
int64_t cacheHitPercent(const TokenTotals& totals);
// Where a sync slider starts: the remaining percent held to 1 ... 100, so a spent quota does not
// offer 0.
int64_t syncSeedPercent(double remainingRatio);

// The bar's quota text: "73%", "1.2M" or "73%·1.2M".
std::string formatQuotaText(const DisplayFigures& figures, QuotaBarFormat format);
// The capsule's quota text: the same with spaces around the dot, "73% · 1.2M".
std::string formattedQuota(const DisplayFigures& figures, QuotaBarFormat format);

std::string stackedCpuLine(const DisplayFigures& figures);      // "C 12%"
std::string stackedMemoryLine(const DisplayFigures& figures);   // "M 48%"
std::string inlineResourceLine(const DisplayFigures& figures);  // "CPU 12% · RAM 48%"

// How long the current pace lasts: "按当前速度约 1h 20m 后用尽", "按当前速度 5 小时内不会用尽"
// when the limit is not reached within five hours, "额度已用尽" when it already is.
std::string timeToLimitText(std::optional<double> secondsUntilLimit, Translate localize = untranslated);

}  // namespace halvorn::StatusFigures
