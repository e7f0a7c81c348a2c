#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "x11/XcbHandles.h"

namespace halvorn::x11 {

// Puts the desktop entry's name on every top-level window as the toolkit creates it, before it is
// mapped: _KDE_NET_WM_DESKTOP_FILE (Plasma's taskbar and title bar take the entry's icon from it)
// and _GTK_APPLICATION_ID (GNOME's way to match a window to its entry). Qt 6.4 on X11 sets neither.
// Watches the application's events; installed on the application, whose child it becomes.
class X11DesktopEntryLabels final : public QObject {
public:
    X11DesktopEntryLabels(std::unique_ptr<XcbConnection> connection, const QString& desktopFileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void label(xcb_window_t window);

    std::unique_ptr<XcbConnection> connection_;
    QByteArray name_;
    xcb_atom_t kdeDesktopFile_ = XCB_NONE;
    xcb_atom_t gtkApplicationId_ = XCB_NONE;
};

}  // namespace halvorn::x11

namespace halvorn {

// Installs the labels on the running application; nothing when the X server cannot be reached.
void installX11DesktopEntryLabels(const QString& desktopFileName);

}  // namespace halvorn
