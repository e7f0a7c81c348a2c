#pragma once

#include "CapsuleWindowSupport.h"

namespace halvorn {

// Without an X server: the compositor places and blends windows, and the toolkit's last known
// button state is the best answer about the mouse.
class QtCapsuleWindowSupport final : public CapsuleWindowSupport {
public:
    bool isCompositing() const override;
    void prepareCapsuleWindow(QWindow& window) override;
    void setInputRegion(QWindow& window, const QRegion& region) override;
    bool isMouseButtonPressed() const override;
    QPoint pointerPosition() const override;
    bool canPlaceWindows() const override;
};

}  // namespace halvorn
