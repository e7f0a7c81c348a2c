#include "popover/PopoverTexts.h"

#include <algorithm>
#include <cmath>

#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn::PopoverTexts {

namespace {

QString compactText(int64_t tokens) {
    return QString::fromStdString(TokenFormatter::compact(static_cast<double>(tokens)));
}

}  // namespace

int64_t cacheHitPercent(const TokenTotals& totals) { return StatusFigures::cacheHitPercent(totals); }

QString activityStateText(bool isActivelyRunning) {
    return isActivelyRunning ? QStringLiteral("· 活跃") : QStringLiteral("· 待机");
}

QString actualTokensFigure(const QuotaSnapshot& snapshot) {
    return compactText(StatusFigures::actualTokens5h(snapshot));
}

QString calibrationBadgeText(const QuotaSnapshot& snapshot, QuotaPreset preset) {
    if (snapshot.isCalibrated) return QStringLiteral("已同步校准");
    const std::string_view name = shortName(preset);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QStringLiteral(" 估算");
}

QString detailLineText(const QuotaSnapshot& snapshot, const TokenTotals& scopeTotals) {
    const QString percent = QString::number(cacheHitPercent(scopeTotals));
    if (snapshot.nextRecoveryInSeconds) {
        return QStringLiteral("回血 ") +
               QString::fromStdString(TokenFormatter::duration(snapshot.nextRecoveryInSeconds)) +
               QStringLiteral(" · 缓存 ") + percent + QStringLiteral("%");
    }
    return QStringLiteral("缓存命中 ") + percent + QStringLiteral("% · 输入 ") + compactText(scopeTotals.inputTokens) +
           QStringLiteral(" / 输出 ") + compactText(scopeTotals.outputTokens);
}

QString scopeStatusText(const TokenTotals& scopeTotals, const std::optional<TimeBucket>& hovered) {
    if (hovered) {
        return QString::fromStdString(hovered->label) + QStringLiteral(" · ") + compactText(hovered->actualTokens);
    }
    return QString::number(scopeTotals.stepCount) + QStringLiteral(" 步 · ") +
           compactText(saturatingAdd(scopeTotals.inputTokens, scopeTotals.outputTokens));
}

QString memoryTotalText(const SystemMetrics& metrics) {
    return QStringLiteral("共 ") + QString::fromStdString(TokenFormatter::memoryGB(metrics.memoryTotalBytes)) +
           QStringLiteral(" 内存");
}

QString cpuValueText(const SystemMetrics& metrics) {
    return QString::number(StatusFigures::cpuPercent(metrics)) + QStringLiteral("%");
}

QString memoryValueText(const SystemMetrics& metrics) {
    return QString::fromStdString(TokenFormatter::memoryGB(metrics.memoryUsedBytes)) + QStringLiteral(" (") +
           QString::number(StatusFigures::memoryPercent(metrics)) + QStringLiteral("%)");
}

QString runningAppsCountText(size_t count) { return QStringLiteral("点击图标快速切换 · ") + QString::number(count); }

}  // namespace halvorn::PopoverTexts
