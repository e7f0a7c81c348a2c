/*
 * Tells whether a compositing manager runs by checking that the screen's _NET_WM_CM_Sn selection
 * has an owner. It caches the selection's atom in the caller's variable, and the factory falls
 * back to the toolkit probe without an X display.
 */
#include "X11CompositorProbe.h"

#include <cstring>
#include <string>

#include "qt/QtCompositorProbe.h"

namespace halvorn::x11 {

bool hasCompositingManager(XcbConnection& connection, xcb_atom_t& selection) {
    if (connection.failed()) return false;
    xcb_connection_t* c = connection.get();
    // The atom is interned only on the first call. With only-if-exists off, the name is created if
    // needed; a failed reply leaves XCB_NONE, so the next call tries again.
    if (selection == XCB_NONE) {
        const std::string name = "_NET_WM_CM_S" + std::to_string(connection.screenNumber());
        XcbPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
        if (!reply) return false;
        selection = reply->atom;
    }
    XcbPointer<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // A failed request counts as no compositor.
    return reply && reply->owner != XCB_NONE;
}

X11CompositorProbe::X11CompositorProbe(std::unique_ptr<XcbConnection> connection)
    : connection_(std::move(connection)) {}

bool X11CompositorProbe::isCompositing() const { return hasCompositingManager(*connection_, selection_); }

}  // namespace halvorn::x11

namespace halvorn {

std::unique_ptr<CompositorProbe> makeX11CompositorProbe() {
    if (auto connection = x11::XcbConnection::open()) {
        return std::make_unique<x11::X11CompositorProbe>(std::move(connection));
    }
    return std::make_unique<QtCompositorProbe>();
}

}  // namespace halvorn
