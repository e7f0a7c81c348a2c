#include "X11CapsuleWindowSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <xcb/shape.h>

#include <QCursor>
#include <QRegion>
#include <QWindow>

#include "X11CompositorProbe.h"
#include "qt/QtCapsuleWindowSupport.h"

namespace halvorn::x11 {

namespace {

constexpr uint32_t allDesktops = 0xFFFFFFFF;

}  // namespace

X11CapsuleWindowSupport::X11CapsuleWindowSupport(std::unique_ptr<XcbConnection> connection)
    : connection_(std::move(connection)) {}

bool X11CapsuleWindowSupport::isCompositing() const {
    return hasCompositingManager(*connection_, compositingSelection_);
}

void X11CapsuleWindowSupport::prepareCapsuleWindow(QWindow& window) {
    if (connection_->failed()) return;
    xcb_connection_t* c = connection_->get();
    xcb_ewmh_connection_t* ewmh = connection_->ewmh();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Before mapping the window manager reads these properties as they are; the toolkit adds its
    // own states (above) to the list when it maps the window and keeps ours.
    xcb_ewmh_set_wm_desktop(ewmh, id, allDesktops);
    std::vector<xcb_atom_t> states = {ewmh->_NET_WM_STATE_STICKY, ewmh->_NET_WM_STATE_SKIP_TASKBAR,
                                      ewmh->_NET_WM_STATE_SKIP_PAGER, ewmh->_NET_WM_STATE_ABOVE};
    xcb_ewmh_set_wm_state(ewmh, id, static_cast<uint32_t>(states.size()), states.data());
    // A round trip: the server holds the hints before the toolkit's own connection maps the window.
    XcbPointer<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void X11CapsuleWindowSupport::setInputRegion(QWindow& window, const QRegion& region) {
    if (connection_->failed()) return;
    xcb_connection_t* c = connection_->get();
    // The region is in the toolkit's units, the shape in the server's pixels.
    const double scale = window.devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& r : region) {
        const QRect device(
            QPoint(static_cast<int>(std::floor(r.left() * scale)), static_cast<int>(std::floor(r.top() * scale))),
            QPoint(static_cast<int>(std::ceil((r.right() + 1) * scale)) - 1,
                   static_cast<int>(std::ceil((r.bottom() + 1) * scale)) - 1));
        rectangles.push_back({static_cast<int16_t>(device.x()), static_cast<int16_t>(device.y()),
                              static_cast<uint16_t>(device.width()), static_cast<uint16_t>(device.height())});
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (rectangles.empty()) {
        // No region: the whole window takes input again.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    } else {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<uint32_t>(rectangles.size()), rectangles.data());
    }
    xcb_flush(c);
}

bool X11CapsuleWindowSupport::isMouseButtonPressed() const {
    if (connection_->failed()) return false;
    xcb_connection_t* c = connection_->get();
    XcbPointer<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr));
    if (!reply) return false;
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3 |
                                 XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    return (reply->mask & buttons) != 0;
}

// The toolkit asks the server too, and answers in its own (scaled) coordinates.
QPoint X11CapsuleWindowSupport::pointerPosition() const { return QCursor::pos(); }

}  // namespace halvorn::x11

namespace halvorn {

std::unique_ptr<CapsuleWindowSupport> makeX11CapsuleWindowSupport() {
    if (auto connection = x11::XcbConnection::open()) {
        return std::make_unique<x11::X11CapsuleWindowSupport>(std::move(connection));
    }
    return std::make_unique<QtCapsuleWindowSupport>();
}

}  // namespace halvorn
