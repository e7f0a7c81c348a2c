#pragma once

#include <QColor>
#include <QPalette>

// The glass look shared by cards and buttons: a translucent fill and a thin light edge.
namespace halvorn::GlassStyle {

QColor borderColor(const QPalette& palette);
// The hairline round a floating window (the popover, the capsule): dark on a light window, light
// on a dark one, so the window keeps its outline over whatever lies below, white windows included.
QColor windowEdgeColor(const QPalette& palette);
// A button's fill; stronger while the pointer is over it and while it is pressed.
QColor buttonFill(const QPalette& palette, bool hovered, bool pressed);

}  // namespace halvorn::GlassStyle
