/*
 * Labels each new top-level window with the desktop entry's name. The constructor interns both
 * property atoms once. The event filter catches the moment a native window is created, and label
 * writes both properties, then waits for a reply so the server has them before mapping.
 * installX11DesktopEntryLabels ties the filter's lifetime, and that of its connection, to the
 * application.
 */
#include "X11DesktopEntryLabels.h"

#include <cstring>

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace halvorn::x11 {

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    XcbPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

}  // namespace

X11DesktopEntryLabels::X11DesktopEntryLabels(std::unique_ptr<XcbConnection> connection, const QString& desktopFileName)
    : connection_(std::move(connection)), name_(desktopFileName.toUtf8()) {
    xcb_connection_t* c = connection_->get();
    // A failed intern leaves XCB_NONE, and label then skips that property.
    kdeDesktopFile_ = internAtom(c, "_KDE_NET_WM_DESKTOP_FILE");
    gtkApplicationId_ = internAtom(c, "_GTK_APPLICATION_ID");
}

bool X11DesktopEntryLabels::eventFilter(QObject* watched, QEvent* event) {
    // SurfaceCreated arrives once the native window exists, before showing maps it.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        // Child windows are skipped; only top-level windows are labelled.
        if (auto* window = qobject_cast<QWindow*>(watched); window && window->isTopLevel()) {
            label(static_cast<xcb_window_t>(window->winId()));
        }
    }
    // Always false, so every event goes on to its receiver unchanged.
    return false;
}

void X11DesktopEntryLabels::label(xcb_window_t window) {
    if (connection_->failed()) return;
    xcb_connection_t* c = connection_->get();
    xcb_ewmh_connection_t* ewmh = connection_->ewmh();
    for (xcb_atom_t property : {kdeDesktopFile_, gtkApplicationId_}) {
        if (property == XCB_NONE) continue;
        // Replaces any earlier value with the 8-bit name bytes, without a terminating NUL.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, ewmh->UTF8_STRING, 8,
                            static_cast<uint32_t>(name_.size()), name_.constData());
    }
    // A round trip: the server holds the names before the toolkit's own connection maps the window.
    XcbPointer<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace halvorn::x11

namespace halvorn {

void installX11DesktopEntryLabels(const QString& desktopFileName) {
    auto* application = QCoreApplication::instance();
    if (!application) return;
    auto connection = x11::XcbConnection::open();
    if (!connection) return;
    // Parented to the application, which deletes it, and the connection it owns, when the
    // application goes away.
    auto* labels = new x11::X11DesktopEntryLabels(std::move(connection), desktopFileName);
    labels->setParent(application);
    application->installEventFilter(labels);
}

}  // namespace halvorn
