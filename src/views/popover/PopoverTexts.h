#pragma once

#include <optional>

#include <QString>

#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"
#include "model/TimeBucket.h"
#include "model/TokenTotals.h"

// The popover's texts and figures, worked out from the store's values.
namespace halvorn::PopoverTexts {

// Cache reads over all input, as a whole percent; 0 with no input at all.
int64_t cacheHitPercent(const TokenTotals& totals);

QString activityStateText(bool isActivelyRunning);          // "· 活跃" / "· 待机"
QString actualTokensFigure(const QuotaSnapshot& snapshot);  // compact input + output of 5 h
QString calibrationBadgeText(const QuotaSnapshot& snapshot, QuotaPreset preset);
// "回血 2h 5m · 缓存 40%" while a recovery is pending, else "缓存命中 40% · 输入 1.2K / 输出 300".
QString detailLineText(const QuotaSnapshot& snapshot, const TokenTotals& scopeTotals);
// "12 步 · 1.5K", or for a hovered bucket "14:20 · 800".
QString scopeStatusText(const TokenTotals& scopeTotals, const std::optional<TimeBucket>& hovered);

QString memoryTotalText(const SystemMetrics& metrics);  // "共 16.0G 内存"
QString cpuValueText(const SystemMetrics& metrics);     // "12%"
QString memoryValueText(const SystemMetrics& metrics);  // "8.0G (50%)"
QString runningAppsCountText(size_t count);             // "点击图标快速切换 · 20"

}  // namespace halvorn::PopoverTexts
