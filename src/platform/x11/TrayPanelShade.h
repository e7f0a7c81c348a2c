#pragma once

#include <QColor>
#include <QRect>

#include "PanelShade.h"

namespace halvorn::x11 {

// What an XEmbed tray tells of its bar, for the icon at `iconArea` (device pixels on the root
// window): the foreground colour it asks icons to use (_NET_SYSTEM_TRAY_COLORS on the owner of
// the tray's selection) where it sets one, else the bar's own pixels just around the icon.
// Unknown without an X server, or when neither can be read.
PanelShade trayPanelShade(const QRect& iconArea);

// A bar of `background` is dark when light text stands out more on it than dark text does.
PanelShade shadeOfBackground(const QColor& background);
// The bar behind text of `foreground`: light text is drawn on a dark bar.
PanelShade shadeBehindForeground(const QColor& foreground);

}  // namespace halvorn::x11
