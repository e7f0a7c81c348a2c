#pragma once

#include <memory>

#include "CompositorProbe.h"
#include "XcbHandles.h"

namespace halvorn::x11 {

// Whether the screen's _NET_WM_CM_Sn selection has an owner: the compositing manager holds it
// while it runs. `selection` caches the selection's atom between calls (XCB_NONE at first).
bool hasCompositingManager(XcbConnection& connection, xcb_atom_t& selection);

// The compositing manager on its own X connection: one round trip per question.
class X11CompositorProbe final : public CompositorProbe {
public:
    explicit X11CompositorProbe(std::unique_ptr<XcbConnection> connection);

    bool isCompositing() const override;

private:
    std::unique_ptr<XcbConnection> connection_;
    mutable xcb_atom_t selection_ = XCB_NONE;
};

}  // namespace halvorn::x11

namespace halvorn {

// The X11 probe when $DISPLAY can be opened, else the toolkit-only one.
std::unique_ptr<CompositorProbe> makeX11CompositorProbe();

}  // namespace halvorn
