#pragma once

#include <QImage>
#include <QMargins>
#include <QPainterPath>

namespace halvorn {

// The soft shadow under a floating window's shape, drawn into the clear margin around it: the
// shape moved down by `offsetY` and blurred over about `blur` points. A window that draws one
// leaves at least `margins()` clear around its shape.
struct WindowShadow {
    double blur = 14;
    double offsetY = 4;
    // The darkness of the shape's shadow before it is blurred; about half of it at its edge.
    double opacity = 0.3;

    // The room the shadow takes on each side.
    QMargins margins() const;
    // The shadow of `shape` in a picture of `size` (the window's) at `devicePixelRatio`; clear
    // inside the shape, so a translucent shape keeps its own colour. Made once per size and
    // kept by the window: the blur is too dear to redo on every repaint.
    QImage render(const QPainterPath& shape, QSize size, double devicePixelRatio) const;

    bool operator==(const WindowShadow&) const = default;
};

}  // namespace halvorn
