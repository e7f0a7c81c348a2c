#pragma once

#include "PanelWindowSupport.h"

namespace halvorn {

// Answers what the test sets, and counts the preparations.
class FakePanelWindowSupport final : public PanelWindowSupport {
public:
    bool isCompositing() const override { return compositing; }
    void prepareFloatingPanel(QWindow&) override { ++preparations; }
    bool isMouseButtonPressed() const override { return mouseButtonPressed; }
    bool canPlaceWindows() const override { return true; }

    bool compositing = true;
    bool mouseButtonPressed = false;
    int preparations = 0;
};

}  // namespace halvorn
