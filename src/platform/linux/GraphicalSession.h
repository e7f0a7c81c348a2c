#pragma once

namespace halvorn::platform {

enum class DisplayServer { none, x11, wayland };

// The display server the program can open: an X server that accepts a connection (asked first:
// on X11 the program may place its own windows and see the other applications), else a Wayland
// compositor that answers on its socket, else none.
DisplayServer reachableDisplayServer();

}  // namespace halvorn::platform
