#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RunningAppItem.h"
#include "model/DisplayFigures.h"
#include "model/QuotaSettings.h"

namespace halvorn {

// The figures the picture is drawn from. Two compare equal when the picture shows the same of
// them: the remaining, CPU and memory whole percents, the window's tokens, and whether the quota is
// over and a step is running. The figures it does not show (burn rate, recovery, ...) never draw
// it again.
struct PictureFigures : DisplayFigures {
    bool operator==(const PictureFigures& other) const;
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

// Everything the status picture is drawn from, and nothing else: the measuring and drawing
// functions read only this value, and two values compare equal exactly when the pictures they
// give show the same figures (percents, whole points, token counts, applications by id and focus). The tray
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

    PictureFigures figures;
    BarApps apps;

    bool operator==(const StatusImageInputs&) const = default;

    static StatusImageInputs from(const QuotaSettings& settings, const DisplayFigures& figures,
                                  const std::vector<RunningAppItem>& apps);
};

}  // namespace halvorn
