/*
 * Clamps the bounded fields when a record is built, and derives the values that surfaces and the
 * quota computation read.
 */
#include "QuotaSettings.h"

#include <algorithm>

namespace halvorn {

QuotaSettings QuotaSettings::make(QuotaSettings arguments) {
    // For example, iconSize 30 becomes 22, resourceRefreshSeconds 0 becomes 1, and
    // maxRunningAppsInBar 12 becomes 8.
    arguments.iconSize = std::max(std::min(arguments.iconSize, 22.0), 12.0);
    arguments.resourceRefreshSeconds = std::min<int64_t>(std::max<int64_t>(arguments.resourceRefreshSeconds, 1), 15);
    arguments.maxRunningAppsInBar = std::min<int64_t>(std::max<int64_t>(arguments.maxRunningAppsInBar, 1), 8);
    return arguments;
}

double QuotaSettings::effectiveBudget5h() const {
    if (preset == QuotaPreset::custom) return std::max(customBudget5h, 500000.0);
    return defaultBudget(preset);
}

double QuotaSettings::clampedIconSize() const { return std::max(std::min(iconSize, 22.0), 12.0); }

}  // namespace halvorn
