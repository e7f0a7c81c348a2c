#include "sni/HostProfile.h"

#include <array>

namespace halvorn {

namespace {

const std::array<HostProfile, 3>& profiles() {
    static const std::array<HostProfile, 3> table{{
        // GNOME Shell's AppIndicator extension: square picture, our figures as its label text;
        // it calls Activate only on a double click and shows no tooltips. Its top bar is dark
        // in the light and the dark style alike.
        {.processName = QStringLiteral("gnome-shell"),
         .showsLabel = true,
         .panelShade = PanelShade::dark,
         .menuOnLeftClick = true,
         .showsToolTip = false},
        // Waybar: the composite at its true width on a dark bar.
        {.processName = QStringLiteral("waybar"), .drawsWidePicture = true, .panelShade = PanelShade::dark},
        // XFCE, Plasma and the rest: a square cell, the figures in the tooltip; their bars follow
        // the desktop's colour scheme.
        {},
    }};
    return table;
}

}  // namespace

const HostProfile& hostProfileFor(const QString& processName) {
    for (const HostProfile& profile : profiles()) {
        if (profile.processName == processName) return profile;
    }
    return profiles().back();
}

}  // namespace halvorn
