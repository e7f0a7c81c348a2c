#pragma once

#include "CompositorProbe.h"

class QPoint;
class QRegion;
class QWindow;

namespace halvorn {

// What the capsule's floating window needs of the desktop beyond the toolkit's window flags.
class CapsuleWindowSupport : public CompositorProbe {
public:
    // Puts the window, created but not shown, on every virtual desktop and out of the taskbar and
    // the pager. Called before each showing, since a hidden window loses these states.
    virtual void prepareCapsuleWindow(QWindow& window) = 0;
    // Clicks outside `region` (in the window's coordinates) go to the windows below, while the
    // window still shows all of its pixels: the clear margin round a translucent capsule. Needs
    // the native window; nothing where the desktop offers no such thing.
    virtual void setInputRegion(QWindow& window, const QRegion& region) = 0;
    // Whether any mouse button is held down at this moment.
    virtual bool isMouseButtonPressed() const = 0;
    // Where the pointer is, in the toolkit's global coordinates.
    virtual QPoint pointerPosition() const = 0;
    // True when the program may place its own windows (X11); otherwise only the compositor moves
    // them, and a drag is handed to it (Wayland).
    virtual bool canPlaceWindows() const = 0;
};

}  // namespace halvorn
