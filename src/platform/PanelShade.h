#pragma once

namespace halvorn {

// What the host or the desktop tells of the colour of the tray's bar: texts and strokes drawn
// into the picture are light on a dark bar and dark on a light one. Unknown: the palette decides.
enum class PanelShade { unknown, light, dark };

}  // namespace halvorn
