#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <memory>

namespace halvorn::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// A reply, error or event that xcb allocated for the caller.
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

// One connection to the X server with its EWMH atoms; disconnects on destruction.
class XcbConnection {
public:
    // Connects to $DISPLAY; nothing when the display cannot be opened or has no usable screen.
    static std::unique_ptr<XcbConnection> open();

    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    int screenNumber() const { return screenNumber_; }
    xcb_window_t root() const { return root_; }
    bool failed() const { return xcb_connection_has_error(connection_) != 0; }

private:
    XcbConnection() = default;

    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    int screenNumber_ = 0;
    xcb_window_t root_ = XCB_NONE;
};

}  // namespace halvorn::x11
