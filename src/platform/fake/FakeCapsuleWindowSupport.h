#pragma once

#include <QPoint>
#include <QRegion>

#include "CapsuleWindowSupport.h"

namespace halvorn {

// Answers what the test sets, counts the preparations and keeps the last input region.
class FakeCapsuleWindowSupport final : public CapsuleWindowSupport {
public:
    bool isCompositing() const override { return compositing; }
    void prepareCapsuleWindow(QWindow&) override { ++preparations; }
    void setInputRegion(QWindow&, const QRegion& region) override { inputRegion = region; }
    bool isMouseButtonPressed() const override { return mouseButtonPressed; }
    QPoint pointerPosition() const override { return pointer; }
    bool canPlaceWindows() const override { return true; }

    bool compositing = true;
    bool mouseButtonPressed = false;
    QPoint pointer{-1, -1};
    int preparations = 0;
    QRegion inputRegion;
};

}  // namespace halvorn
