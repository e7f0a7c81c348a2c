#include "sni/HostProfile.h"

#include <array>

namespace halvorn {

namespace {

const std::array<HostProfile, 3>& profiles() {
    static const std::array<HostProfile, 3> table{{
        // GNOME Shell's AppIndicator extension: square picture, our figures as its label text;
        // it calls Activate only on a double click and shows no tooltips.
        {QStringLiteral("gnome-shell"), false, true, false, true, false},
        // Waybar: the composite at its true width on a dark bar.
        {QStringLiteral("waybar"), true, false, true, false, true},
        // XFCE, Plasma and the rest: a square cell, the figures in the tooltip.
        {QString(), false, false, false, false, true},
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
