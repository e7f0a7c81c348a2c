#pragma once

#include <memory>

#include "CapsuleWindowSupport.h"
#include "XcbHandles.h"

namespace halvorn::x11 {

// EWMH hints for the capsule on its own X connection: sticky on every desktop, kept above, out of
// the taskbar and pager; the compositing manager is the owner of the screen's _NET_WM_CM_Sn
// selection; the mouse buttons are read from the server, so a button held during a window
// manager's move counts even though the program never sees its events.
class X11CapsuleWindowSupport final : public CapsuleWindowSupport {
public:
    explicit X11CapsuleWindowSupport(std::unique_ptr<XcbConnection> connection);

    bool isCompositing() const override;
    void prepareCapsuleWindow(QWindow& window) override;
    void setInputRegion(QWindow& window, const QRegion& region) override;
    bool isMouseButtonPressed() const override;
    QPoint pointerPosition() const override;
    bool canPlaceWindows() const override { return true; }

private:
    std::unique_ptr<XcbConnection> connection_;
    mutable xcb_atom_t compositingSelection_ = XCB_NONE;
};

}  // namespace halvorn::x11

namespace halvorn {

// The X11 support when $DISPLAY can be opened, else the toolkit-only one.
std::unique_ptr<CapsuleWindowSupport> makeX11CapsuleWindowSupport();

}  // namespace halvorn
