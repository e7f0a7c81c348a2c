#pragma once

#include "PanelWindowSupport.h"

namespace halvorn {

// Without an X server: the compositor places and blends windows, and the toolkit's last known
// button state is the best answer about the mouse.
class QtPanelWindowSupport final : public PanelWindowSupport {
public:
    bool isCompositing() const override;
    void prepareFloatingPanel(QWindow& window) override;
    bool isMouseButtonPressed() const override;
    QPoint pointerPosition() const override;
    bool canPlaceWindows() const override;
};

}  // namespace halvorn
