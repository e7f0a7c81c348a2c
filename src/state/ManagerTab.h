#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QtGlobal>

namespace halvorn {

// The console's tabs, in the order the sidebar lists them.
enum class ManagerTab { overview, appearance, appsAndResources, quota };

struct ManagerTabInfo {
    ManagerTab tab;
    std::string_view rawValue;  // also the tab's id
    std::string_view title;     // a source text; the console shows its translation
    std::string_view symbolName;
};

inline constexpr std::array<ManagerTabInfo, 4> managerTabs{{
    {ManagerTab::overview, "overview", QT_TRANSLATE_NOOP("Console", "总控与预览"), "slider.horizontal.3"},
    {ManagerTab::appearance, "appearance", QT_TRANSLATE_NOOP("Console", "图标与外观"), "paintbrush"},
    {ManagerTab::appsAndResources, "appsAndResources", QT_TRANSLATE_NOOP("Console", "应用栏与资源"),
     "macwindow.on.rectangle"},
    {ManagerTab::quota, "quota", QT_TRANSLATE_NOOP("Console", "额度与校准"), "chart.line.uptrend.xyaxis"},
}};

constexpr const ManagerTabInfo& info(ManagerTab tab) { return managerTabs[static_cast<size_t>(tab)]; }

constexpr std::optional<ManagerTab> managerTabFromRawValue(std::string_view raw) {
    for (const auto& entry : managerTabs) {
        if (entry.rawValue == raw) return entry.tab;
    }
    return std::nullopt;
}

}  // namespace halvorn
