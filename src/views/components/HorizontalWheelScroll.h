#pragma once

class QAbstractScrollArea;

namespace halvorn {

// Makes an ordinary (vertical) mouse wheel move a horizontal strip sideways: without it the
// items past the visible width are reachable only with a touchpad. Turning down moves towards
// the end. A strip with nothing to scroll lets the turn pass on, so the page around it scrolls.
void scrollVerticalWheelHorizontally(QAbstractScrollArea* strip);

}  // namespace halvorn
