#include "sni/HostProfile.h"

#include <array>

namespace halvorn {

namespace {

const std::array<HostProfile, 3>& profiles() {
    static const std::array<HostProfile, 3> table{{
        // GNOME Shell's AppIndicator extension: square picture, our figures as its label text;
        // it calls Activate only on a double click and shows no tooltips.
        {.processName = QStringLiteral("gnome-shell"),
         .showsLabel = true,
         .menuOnLeftClick = true,
         .showsToolTip = false},
        // Waybar: the composite at its true width on a dark bar.
        {.processName = QStringLiteral("waybar"), .drawsWidePicture = true, .darkPanel = true},
        // XFCE, Plasma and the rest: a square cell, the figures in the tooltip.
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
