#pragma once

#include <memory>

#include "PanelWindowSupport.h"
#include "XcbHandles.h"

namespace halvorn::x11 {

// EWMH hints for the capsule on its own X connection: sticky on every desktop, kept above, out of
// the taskbar and pager; the compositing manager is the owner of the screen's _NET_WM_CM_Sn
// selection; the mouse buttons are read from the server, so a button held during a window
// manager's move counts even though the program never sees its events.
class X11PanelWindowSupport final : public PanelWindowSupport {
public:
    explicit X11PanelWindowSupport(std::unique_ptr<XcbConnection> connection);

    bool isCompositing() const override;
    void prepareFloatingPanel(QWindow& window) override;
    bool isMouseButtonPressed() const override;
    QPoint pointerPosition() const override;
    bool canPlaceWindows() const override { return true; }

private:
    xcb_atom_t atom(const char* name) const;

    std::unique_ptr<XcbConnection> connection_;
};

}  // namespace halvorn::x11

namespace halvorn {

// The X11 support when $DISPLAY can be opened, else the toolkit-only one.
std::unique_ptr<PanelWindowSupport> makeX11PanelWindowSupport();

}  // namespace halvorn
