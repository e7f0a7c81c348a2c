/*
 * Joins what the status picture depends on into one '|'-separated string: settings, the snapshot's
 * remaining percent and five-hour tokens, CPU and memory percents, and the running apps. Equal
 * inputs always give equal strings.
 */
#include "StatusFingerprint.h"

#include <cmath>

#include "statusimage/StatusFigures.h"

namespace halvorn {

namespace {

const char* flag(bool value) { return value ? "1" : "0"; }

}  // namespace

std::string renderFingerprint(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                              const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps) {
    std::string applications;
    for (const RunningAppItem& app : apps) {
        if (!applications.empty()) applications += ',';
        // Each app adds "id:1" when active and "id:0" otherwise, so apps 12 (active) and 40 give
        // "12:1,40:0"; no apps leave the field empty.
        applications += std::to_string(app.id) + ':' + flag(app.isActive);
    }
    // The icon size is rounded first, so sizes that round alike give the same field. CPU and
    // memory share one field as "cpu-memory".
    const std::string fields[] = {
        std::to_string(static_cast<long long>(std::round(settings.clampedIconSize()))),
        std::string(rawValue(settings.barDensity)),
        flag(settings.showMainIcon),
        std::string(rawValue(settings.mainIconStyle)),
        settings.selectedSFSymbol,
        settings.customIconPath.value_or(""),
        flag(settings.customIconTemplate),
        flag(settings.showQuotaInBar),
        std::string(rawValue(settings.quotaBarFormat)),
        std::to_string(StatusFigures::remainingPercent(snapshot)),
        std::to_string(StatusFigures::actualTokens5h(snapshot)),
        flag(snapshot.isOverQuota),
        flag(snapshot.isActivelyRunning),
        flag(settings.showResourcesInBar),
        std::string(rawValue(settings.resourceBarStyle)),
        std::to_string(StatusFigures::cpuPercent(metrics)) + '-' +
            std::to_string(StatusFigures::memoryPercent(metrics)),
        applications,
    };
    std::string fingerprint;
    for (size_t i = 0; i < std::size(fields); ++i) {
        // The separator goes only between fields, so the 17 fields get 16 of them.
        if (i > 0) fingerprint += '|';
        fingerprint += fields[i];
    }
    return fingerprint;
}

}  // namespace halvorn
