#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "XcbHandles.h"

namespace halvorn::x11 {

// What the application listing needs to know of one managed window.
struct ClientWindow {
    xcb_window_t window = XCB_NONE;
    std::optional<int32_t> pid;  // _NET_WM_PID
    bool normal = false;         // its type is normal, or it names no type we know
    bool skipTaskbar = false;
    std::string instance;  // WM_CLASS
    std::string className;
    std::string gtkApplicationId;

    // An application window: it belongs to a process and has a taskbar entry of its own.
    bool isApplicationWindow() const { return pid && *pid > 0 && normal && !skipTaskbar; }
};

// Reads window properties over one connection, sending all requests of a batch before waiting
// for any reply. A window that vanished meanwhile reads as an empty ClientWindow.
class ClientWindowReader {
public:
    explicit ClientWindowReader(XcbConnection& connection);

    // _NET_CLIENT_LIST (oldest first) or _NET_CLIENT_LIST_STACKING (bottom first); empty when the
    // window manager does not keep it.
    std::vector<xcb_window_t> clientList(bool stacking);
    std::optional<xcb_window_t> activeWindow();
    std::optional<int32_t> pidOf(xcb_window_t window);

    std::vector<ClientWindow> describe(const std::vector<xcb_window_t>& windows);

    // The largest _NET_WM_ICON of each window, a null image where it has none.
    std::vector<QImage> icons(const std::vector<xcb_window_t>& windows);

private:
    xcb_atom_t intern(const char* name);

    XcbConnection& connection_;
    xcb_atom_t gtkApplicationId_ = XCB_NONE;
};

}  // namespace halvorn::x11
