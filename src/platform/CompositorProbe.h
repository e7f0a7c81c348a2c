#pragma once

namespace halvorn {

// Whether translucent windows are blended with what lies below them.
class CompositorProbe {
public:
    virtual ~CompositorProbe() = default;

    // True when something blends translucent windows with what lies below them (a compositing
    // manager on X11, any Wayland compositor). Without it a translucent pixel shows as black.
    // Asked again whenever it matters: a compositing manager may start or quit at any time.
    virtual bool isCompositing() const = 0;
};

}  // namespace halvorn
