#pragma once

#include "CompositorProbe.h"

namespace halvorn {

// Without an X server: a Wayland compositor blends every window; elsewhere (the offscreen
// platform of the tests) nothing does.
class QtCompositorProbe final : public CompositorProbe {
public:
    bool isCompositing() const override;
};

}  // namespace halvorn
