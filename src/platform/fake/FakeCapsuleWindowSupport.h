#pragma once

#include <QPoint>

#include "CapsuleWindowSupport.h"

namespace halvorn {

// Answers what the test sets, and counts the preparations.
class FakeCapsuleWindowSupport final : public CapsuleWindowSupport {
public:
    bool isCompositing() const override { return compositing; }
    void prepareCapsuleWindow(QWindow&) override { ++preparations; }
    bool isMouseButtonPressed() const override { return mouseButtonPressed; }
    QPoint pointerPosition() const override { return pointer; }
    bool canPlaceWindows() const override { return true; }

    bool compositing = true;
    bool mouseButtonPressed = false;
    QPoint pointer{-1, -1};
    int preparations = 0;
};

}  // namespace halvorn
