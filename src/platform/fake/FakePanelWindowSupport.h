/*
 * Test double for panel window support: it reports the compositing, button and pointer values a
 * test sets, always says windows can be placed, and counts prepareFloatingPanel calls.
 */
#pragma once

#include <QPoint>

#include "PanelWindowSupport.h"

namespace halvorn {

// Answers what the test sets, and counts the preparations.
class FakePanelWindowSupport final : public PanelWindowSupport {
public:
    bool isCompositing() const override { return compositing; }
    void prepareFloatingPanel(QWindow&) override { ++preparations; }
    bool isMouseButtonPressed() const override { return mouseButtonPressed; }
    QPoint pointerPosition() const override { return pointer; }
    bool canPlaceWindows() const override { return true; }

    bool compositing = true;
    bool mouseButtonPressed = false;
    // Reads (-1, -1) until a test sets it.
    QPoint pointer{-1, -1};
    int preparations = 0;
};

}  // namespace halvorn
