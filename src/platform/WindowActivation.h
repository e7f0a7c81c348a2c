#pragma once

class QWidget;

namespace halvorn::platform {

// Shows `window`, raises it and gives it the focus. On X11 the request goes to the window
// manager as `_NET_ACTIVE_WINDOW` on the user's behalf, since window managers may ignore a
// plain raise from a program that has not had input lately (a second launch, for instance).
void bringToFront(QWidget& window);

}  // namespace halvorn::platform
