/*
 * Builds the popover's display strings from model values. Arithmetic is delegated to StatusFigures
 * and number, duration and memory formatting to TokenFormatter. Each sentence-like text goes
 * through QCoreApplication::translate under the "Popover" context, while bare figures such as the
 * CPU percent are assembled directly.
 */
#include "popover/PopoverTexts.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "CoreText.h"
#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn::PopoverTexts {

namespace {

// Counts are converted to double because the compact formatter takes a floating value.
QString compactText(int64_t tokens) {
    return QString::fromStdString(TokenFormatter::compact(static_cast<double>(tokens)));
}

}  // namespace

int64_t cacheHitPercent(const TokenTotals& totals) { return StatusFigures::cacheHitPercent(totals); }

QString activityStateText(bool isActivelyRunning) {
    return isActivelyRunning ? QCoreApplication::translate("Popover", "· 活跃")
                             : QCoreApplication::translate("Popover", "· 待机");
}

QString actualTokensFigure(const QuotaSnapshot& snapshot) {
    return compactText(StatusFigures::actualTokens5h(snapshot));
}

QString calibrationBadgeText(const QuotaSnapshot& snapshot, QuotaPreset preset) {
    // A calibrated snapshot shows the fixed synced text, and the preset is not consulted at all.
    if (snapshot.isCalibrated) return QCoreApplication::translate("Popover", "已同步校准");
    const std::string_view name = shortName(preset);
    return QCoreApplication::translate("Popover", "%1 估算").arg(coreText(name));
}

QString detailLineText(const QuotaSnapshot& snapshot, const TokenTotals& scopeTotals) {
    const QString percent = QString::number(cacheHitPercent(scopeTotals));
    // Any non-zero recovery time selects the recovery form. Only the zero case falls through to
    // the input/output breakdown.
    if (snapshot.nextRecoveryInSeconds) {
        return QCoreApplication::translate("Popover", "回血 %1 · 缓存 %2%")
            .arg(QString::fromStdString(TokenFormatter::duration(snapshot.nextRecoveryInSeconds)), percent);
    }
    return QCoreApplication::translate("Popover", "缓存命中 %1% · 输入 %2 / 输出 %3")
        .arg(percent, compactText(scopeTotals.inputTokens), compactText(scopeTotals.outputTokens));
}

QString scopeStatusText(const TokenTotals& scopeTotals, const std::optional<TimeBucket>& hovered) {
    // A hovered bucket takes precedence over the period totals, showing that bucket's label and
    // its own token count.
    if (hovered) {
        return coreText(hovered->label) + QStringLiteral(" · ") + compactText(hovered->actualTokens);
    }
    // The step count and the combined input plus output, joined with saturatingAdd, fill the two
    // placeholders.
    return QCoreApplication::translate("Popover", "%1 步 · %2")
        .arg(QString::number(scopeTotals.stepCount),
             compactText(saturatingAdd(scopeTotals.inputTokens, scopeTotals.outputTokens)));
}

QString memoryTotalText(const SystemMetrics& metrics) {
    return QCoreApplication::translate("Popover", "共 %1 内存")
        .arg(QString::fromStdString(TokenFormatter::memoryGB(metrics.memoryTotalBytes)));
}

QString cpuValueText(const SystemMetrics& metrics) {
    // The percent sign is appended outside translation since the figure is the same in every
    // language.
    return QString::number(StatusFigures::cpuPercent(metrics)) + QStringLiteral("%");
}

QString memoryValueText(const SystemMetrics& metrics) {
    return QString::fromStdString(TokenFormatter::memoryGB(metrics.memoryUsedBytes)) + QStringLiteral(" (") +
           QString::number(StatusFigures::memoryPercent(metrics)) + QStringLiteral("%)");
}

QString runningAppsCountText(size_t count) {
    return QCoreApplication::translate("Popover", "点击图标快速切换 · %1").arg(QString::number(count));
}

}  // namespace halvorn::PopoverTexts
