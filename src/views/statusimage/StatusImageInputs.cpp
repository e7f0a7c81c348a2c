#include "statusimage/StatusImageInputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "model/StatusFigures.h"

namespace halvorn {

bool PercentFigure::operator==(const PercentFigure& other) const {
    return StatusFigures::roundedPercent(ratio) == StatusFigures::roundedPercent(other.ratio);
}

bool MemoryFigure::operator==(const MemoryFigure& other) const {
    const auto percent = [](const MemoryFigure& m) {
        return StatusFigures::memoryPercent(SystemMetrics{Instant{}, 0, m.usedBytes, m.totalBytes});
    };
    return percent(*this) == percent(other);
}

bool PointSize::operator==(const PointSize& other) const { return std::round(points) == std::round(other.points); }

std::optional<FileStamp> FileStamp::of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                     static_cast<int64_t>(status.st_size), static_cast<uint64_t>(status.st_ino)};
}

bool BarApps::operator==(const BarApps& other) const {
    return std::equal(
        items.begin(), items.end(), other.items.begin(), other.items.end(),
        [](const RunningAppItem& a, const RunningAppItem& b) { return a.id == b.id && a.isActive == b.isActive; });
}

StatusImageInputs StatusImageInputs::from(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                          const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps) {
    StatusImageInputs in;
    in.iconSize = {settings.clampedIconSize()};
    in.barDensity = settings.barDensity;
    in.showMainIcon = settings.showMainIcon;
    in.mainIconStyle = settings.mainIconStyle;
    in.selectedSFSymbol = settings.selectedSFSymbol;
    in.customIconPath = settings.customIconPath;
    if (settings.mainIconStyle == MainIconStyle::customImage && settings.customIconPath) {
        in.customIconFile = FileStamp::of(*settings.customIconPath);
    }
    in.customIconTemplate = settings.customIconTemplate;
    in.showQuotaInBar = settings.showQuotaInBar;
    in.quotaBarFormat = settings.quotaBarFormat;
    in.showResourcesInBar = settings.showResourcesInBar;
    in.resourceBarStyle = settings.resourceBarStyle;
    in.remainingRatio = {snapshot.remainingRatio};
    in.actualTokens5h = StatusFigures::actualTokens5h(snapshot);
    in.isOverQuota = snapshot.isOverQuota;
    in.isActivelyRunning = snapshot.isActivelyRunning;
    in.cpuUsageRatio = {metrics.cpuUsageRatio};
    in.memory = {metrics.memoryUsedBytes, metrics.memoryTotalBytes};
    in.apps = {apps};
    return in;
}

QuotaSettings StatusImageInputs::settings() const {
    QuotaSettings s;
    s.iconSize = iconSize.points;
    s.barDensity = barDensity;
    s.showMainIcon = showMainIcon;
    s.mainIconStyle = mainIconStyle;
    s.selectedSFSymbol = selectedSFSymbol;
    s.customIconPath = customIconPath;
    s.customIconTemplate = customIconTemplate;
    s.showQuotaInBar = showQuotaInBar;
    s.quotaBarFormat = quotaBarFormat;
    s.showResourcesInBar = showResourcesInBar;
    s.resourceBarStyle = resourceBarStyle;
    return s;
}

QuotaSnapshot StatusImageInputs::snapshot() const {
    QuotaSnapshot q = QuotaSnapshot::empty();
    q.remainingRatio = remainingRatio.ratio;
    q.totals5h = TokenTotals{};
    q.totals5h.inputTokens = actualTokens5h;
    q.isOverQuota = isOverQuota;
    q.isActivelyRunning = isActivelyRunning;
    return q;
}

SystemMetrics StatusImageInputs::metrics() const {
    SystemMetrics m = SystemMetrics::empty();
    m.cpuUsageRatio = cpuUsageRatio.ratio;
    m.memoryUsedBytes = memory.usedBytes;
    m.memoryTotalBytes = memory.totalBytes;
    return m;
}

}  // namespace halvorn
