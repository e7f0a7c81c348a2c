#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Instant.h"
#include "SettingsEnums.h"

namespace halvorn {

// The one persisted record of user choices. A plain value: fields are set directly and stored as
// given; only `make` (the constructor of record) clamps.
struct QuotaSettings {
    bool isStatusBarEnabled = true;
    bool showFloatingHUD = false;
    bool hideDockWhenClosed = true;
    double iconSize = 16;
    BarDensity barDensity = BarDensity::regular;
    bool showMainIcon = true;
    MainIconStyle mainIconStyle = MainIconStyle::quotaRing;
    std::string selectedSFSymbol = "sparkles";
    std::optional<std::string> customIconPath;
    bool customIconTemplate = false;
    bool showQuotaInBar = true;
    QuotaBarFormat quotaBarFormat = QuotaBarFormat::remainingPercent;
    QuotaPreset preset = QuotaPreset::pro;
    double customBudget5h = 10000000;
    std::optional<double> syncedRemainingPercent;  // percent, 0...100
    std::optional<Instant> syncTimestamp;
    bool showResourcesInBar = true;
    ResourceBarStyle resourceBarStyle = ResourceBarStyle::compactStacked;
    int64_t resourceRefreshSeconds = 3;
    bool showRunningAppsInBar = true;
    RunningAppsMode runningAppsMode = RunningAppsMode::recentActive;
    int64_t maxRunningAppsInBar = 4;
    bool excludeFinderInBar = false;

    // The constructor: every field as given, except iconSize held to 12...22,
    // resourceRefreshSeconds to 1...15 and maxRunningAppsInBar to 1...8.
    static QuotaSettings make(QuotaSettings arguments);

    // The budget the quota computation uses; the custom tier has a floor of 500000.
    double effectiveBudget5h() const;
    // What surfaces draw with, since a stored document may carry any iconSize.
    double clampedIconSize() const;

    static constexpr std::array<std::string_view, 8> availableSFSymbols{
        "sparkles",     "cpu",  "gauge.with.dots.needle.67percent", "waveform.path.ecg", "bolt.circle",
        "hexagon.fill", "atom", "circle.hexagongrid.fill"};

    bool operator==(const QuotaSettings&) const = default;
};

}  // namespace halvorn
