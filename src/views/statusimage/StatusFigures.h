#pragma once

#include <string>

#include "model/QuotaSnapshot.h"
#include "model/SettingsEnums.h"
#include "model/SystemMetrics.h"

// The figures and texts the status image shows, derived the same way wherever they appear.
namespace halvorn::StatusFigures {

// x rounded half away from zero, as a whole number.
long long roundedPercent(double ratio);

long long remainingPercent(const QuotaSnapshot& snapshot);
long long cpuPercent(const SystemMetrics& metrics);
// Used over total, at most 1; 0 when the total is unknown (0).
double memoryRatio(const SystemMetrics& metrics);
long long memoryPercent(const SystemMetrics& metrics);
// Input plus output tokens of the five-hour window; cache reads never count.
long long actualTokens5h(const QuotaSnapshot& snapshot);

// "73%", "1.2M" or "73%·1.2M".
std::string formatQuotaText(const QuotaSnapshot& snapshot, QuotaBarFormat format);

std::string stackedCpuLine(const SystemMetrics& metrics);      // "C 12%"
std::string stackedMemoryLine(const SystemMetrics& metrics);   // "M 48%"
std::string inlineResourceLine(const SystemMetrics& metrics);  // "CPU 12% · RAM 48%"

}  // namespace halvorn::StatusFigures
