#pragma once

#include "ScreenCoordinates.h"
#include "Screens.h"

namespace halvorn {

// Screens a test lays out: `primary` is the primary screen's full geometry in toolkit
// coordinates, which fixes the conversion; `setArrangement` reports a change.
class FakeScreens final : public Screens {
public:
    explicit FakeScreens(ScreenArrangement arrangement, QRect primary)
        : arrangement_(std::move(arrangement)), primary_(primary) {}

    void setArrangement(ScreenArrangement arrangement) {
        arrangement_ = std::move(arrangement);
        emit changed();
    }

    ScreenArrangement arrangement() const override { return arrangement_; }
    QRect toGlobal(const ScreenRect& rect) const override { return ScreenCoordinates(primary_).toGlobal(rect); }
    ScreenRect fromGlobal(const QRect& rect) const override { return ScreenCoordinates(primary_).fromGlobal(rect); }

private:
    ScreenArrangement arrangement_;
    QRect primary_;
};

}  // namespace halvorn
