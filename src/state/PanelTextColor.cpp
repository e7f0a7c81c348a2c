/*
 * Converts PanelTextColor to and from its stored text; parsing compares against each value's
 * toString, so both directions stay in step.
 */
#include "PanelTextColor.h"

namespace halvorn {

std::string_view toString(PanelTextColor value) {
    switch (value) {
        case PanelTextColor::light: return "light";
        case PanelTextColor::dark: return "dark";
        // automatic, and any out-of-range value, fall through to the text "automatic".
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

}  // namespace halvorn
