/*
 * Opens the X display named by $DISPLAY, loads the EWMH atoms and takes the root window of the
 * screen xcb_connect chose. Any failed step returns nothing; the partly built object is then
 * destroyed, and its destructor releases whatever was already set up.
 */
#include <cstdlib>

#include "XcbHandles.h"

namespace halvorn::x11 {

std::unique_ptr<XcbConnection> XcbConnection::open() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return nullptr;
    std::unique_ptr<XcbConnection> connection(new XcbConnection);
    connection->connection_ = xcb_connect(nullptr, &connection->screenNumber_);
    // xcb_connect always returns an object, also on failure, and it must be disconnected.
    if (connection->failed()) return nullptr;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection->connection_, &connection->ewmh_);
    if (cookies == nullptr) return nullptr;
    connection->ewmhReady_ = xcb_ewmh_init_atoms_replies(&connection->ewmh_, cookies, nullptr) != 0;
    if (!connection->ewmhReady_) return nullptr;
    // The screen number xcb_connect reports must index the EWMH screen list before its root can be
    // read.
    if (connection->screenNumber_ < 0 || connection->screenNumber_ >= connection->ewmh_.nb_screens) return nullptr;
    connection->root_ = connection->ewmh_.screens[connection->screenNumber_]->root;
    return connection;
}

XcbConnection::~XcbConnection() {
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

}  // namespace halvorn::x11
