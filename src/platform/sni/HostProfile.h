#pragma once

#include <QString>

#include "PanelShade.h"

namespace halvorn {

// What one tray host does with an item, as measured with the real hosts: the one place that
// tells them apart. Hosts are known by the process that owns the watcher's bus name.
struct HostProfile {
    QString processName;                          // empty: every host not listed
    bool drawsWidePicture = false;                // IconPixmap at its true width; otherwise squeezed into a square
    bool showsLabel = false;                      // draws XAyatanaLabel beside the picture
    PanelShade panelShade = PanelShade::unknown;  // its bar's colour, where the host always draws one
    bool menuOnLeftClick = false;  // opens the exported menu on a left click: the menu leads to the popover
    bool showsToolTip = true;      // the tooltip is where the figures can go when the picture cannot
    bool operator==(const HostProfile&) const = default;
};

const HostProfile& hostProfileFor(const QString& processName);

}  // namespace halvorn
