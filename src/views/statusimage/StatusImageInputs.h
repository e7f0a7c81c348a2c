#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RunningAppItem.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"

namespace halvorn {

// A ratio that the picture shows as a whole percent: equal when the percents are.
struct PercentFigure {
    double ratio = 0;
    bool operator==(const PercentFigure& other) const;
};

// Memory in use, shown as a percent of the total.
struct MemoryFigure {
    uint64_t usedBytes = 0;
    uint64_t totalBytes = 0;
    bool operator==(const MemoryFigure& other) const;
};

// A size the picture is compared at to whole points.
struct PointSize {
    double points = 0;
    bool operator==(const PointSize& other) const;
};

// Which file sits at a path: it changes whenever the file is replaced or rewritten, so a picture
// drawn from the file is drawn again. Absent when there is no file.
struct FileStamp {
    int64_t modifiedNanoseconds = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;

    static std::optional<FileStamp> of(const std::string& path);
};

// The bar's applications as the picture tells them apart: by process id and focus. A new icon or
// name alone does not draw the picture again.
struct BarApps {
    std::vector<RunningAppItem> items;
    bool operator==(const BarApps& other) const;
};

// Everything the status picture is drawn from, and nothing else: the renderer reads its inputs
// only through this value, and two values compare equal exactly when the pictures they give show
// the same figures (percents, whole points, token counts, applications by id and focus). The tray
// keeps the value of the picture it shows and draws again only when a new one differs, so a field
// the picture starts to use cannot be left out of that comparison.
struct StatusImageInputs {
    PointSize iconSize;  // clampedIconSize
    BarDensity barDensity = BarDensity::regular;
    bool showMainIcon = true;
    MainIconStyle mainIconStyle = MainIconStyle::quotaRing;
    std::string selectedSFSymbol;
    std::optional<std::string> customIconPath;
    std::optional<FileStamp> customIconFile;  // read only while the custom image is the main icon
    bool customIconTemplate = false;
    bool showQuotaInBar = true;
    QuotaBarFormat quotaBarFormat = QuotaBarFormat::remainingPercent;
    bool showResourcesInBar = true;
    ResourceBarStyle resourceBarStyle = ResourceBarStyle::compactStacked;

    PercentFigure remainingRatio;
    int64_t actualTokens5h = 0;
    bool isOverQuota = false;
    bool isActivelyRunning = false;

    PercentFigure cpuUsageRatio;
    MemoryFigure memory;

    BarApps apps;

    bool operator==(const StatusImageInputs&) const = default;

    static StatusImageInputs from(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps);

    // The records again, holding these inputs and defaults everywhere else: what the drawing
    // functions are given.
    QuotaSettings settings() const;
    QuotaSnapshot snapshot() const;
    SystemMetrics metrics() const;
};

}  // namespace halvorn
