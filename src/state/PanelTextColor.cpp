#include "PanelTextColor.h"

#include "AppStateStore.h"

namespace halvorn {

std::string_view toString(PanelTextColor value) {
    switch (value) {
        case PanelTextColor::light: return "light";
        case PanelTextColor::dark: return "dark";
        case PanelTextColor::automatic: break;
    }
    return "automatic";
}

std::optional<PanelTextColor> panelTextColorFromString(std::string_view text) {
    for (PanelTextColor value : {PanelTextColor::automatic, PanelTextColor::light, PanelTextColor::dark}) {
        if (toString(value) == text) return value;
    }
    return std::nullopt;
}

// Kept beside the settings document, not in it: the document's format stays as other versions
// read it. An unknown or missing value reads as automatic.
PanelTextColor AppStateStore::panelTextColor() const {
    if (!parts_.userDefaults) return PanelTextColor::automatic;
    const auto stored = parts_.userDefaults->string(panelTextColorKey);
    return stored ? panelTextColorFromString(*stored).value_or(PanelTextColor::automatic) : PanelTextColor::automatic;
}

void AppStateStore::setPanelTextColor(PanelTextColor value) {
    if (value == panelTextColor()) return;
    if (parts_.userDefaults) parts_.userDefaults->setValue(panelTextColorKey, std::string(toString(value)));
    emit panelTextColorChanged();
    notifyRenderStateChanged();
}

}  // namespace halvorn
