/*
 * Builds the value the status picture is drawn from and decides what counts as a change to it.
 * StatusImageInputs::from copies the drawing settings, the figures and the bar's applications into
 * one value. The equality operators of its wrapped fields reduce each field to what the picture
 * shows, so the defaulted comparison of the whole value ignores changes the picture would not
 * show.
 */
#include "statusimage/StatusImageInputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "model/StatusFigures.h"

namespace halvorn {

bool PictureFigures::operator==(const PictureFigures& other) const {
    const auto shown = [](const PictureFigures& f) {
        // Compares the percents as StatusFigures derives them, not the raw readings, so two
        // readings that give the same shown values compare equal.
        return std::tuple(StatusFigures::remainingPercent(f), f.actualTokens5h, f.isOverQuota, f.isActivelyRunning,
                          StatusFigures::cpuPercent(f), StatusFigures::memoryPercent(f));
    };
    return shown(*this) == shown(other);
}

// Rounded first: 15.6 and 16.4 both become 16 and compare equal, while 16.4 and 16.6 do not.
bool PointSize::operator==(const PointSize& other) const { return std::round(points) == std::round(other.points); }

std::optional<FileStamp> FileStamp::of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    // Seconds and nanoseconds are joined into one count, so 2 s and 500 ns give 2000000500. A
    // failed stat, such as for a missing file, has already returned nullopt.
    return FileStamp{static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                     static_cast<int64_t>(status.st_size), static_cast<uint64_t>(status.st_ino)};
}

bool BarApps::operator==(const BarApps& other) const {
    // The four-iterator form also compares the lengths, so an application added or removed always
    // counts as a change.
    return std::equal(
        items.begin(), items.end(), other.items.begin(), other.items.end(),
        [](const RunningAppItem& a, const RunningAppItem& b) { return a.id == b.id && a.isActive == b.isActive; });
}

StatusImageInputs StatusImageInputs::from(const QuotaSettings& settings, const DisplayFigures& figures,
                                          const std::vector<RunningAppItem>& apps) {
    StatusImageInputs in;
    in.iconSize = {settings.clampedIconSize()};
    in.barDensity = settings.barDensity;
    in.showMainIcon = settings.showMainIcon;
    in.mainIconStyle = settings.mainIconStyle;
    in.selectedSFSymbol = settings.selectedSFSymbol;
    in.customIconPath = settings.customIconPath;
    // The file is only stat'ed while the custom image is the main icon. Otherwise customIconFile
    // stays empty, and edits to the file never make the inputs differ.
    if (settings.mainIconStyle == MainIconStyle::customImage && settings.customIconPath) {
        in.customIconFile = FileStamp::of(*settings.customIconPath);
    }
    in.customIconTemplate = settings.customIconTemplate;
    in.showQuotaInBar = settings.showQuotaInBar;
    in.quotaBarFormat = settings.quotaBarFormat;
    in.showResourcesInBar = settings.showResourcesInBar;
    in.resourceBarStyle = settings.resourceBarStyle;
    in.figures = {figures};
    in.apps = {apps};
    return in;
}

}  // namespace halvorn
