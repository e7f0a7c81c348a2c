#pragma once

class QObject;

namespace halvorn {

// Tells assistive technologies (through Qt's accessibility, hence AT-SPI and Orca) what our
// custom-painted controls are where Qt cannot tell by itself: the segmented control is a list of
// page tabs with one selected, a sidebar tab is a page tab, a symbol cell is a radio button, the
// quota ring and the usage bars are progress bars with their figures, the activity chart is a
// chart. Buttons and switches built on QAbstractButton are told by Qt (a checkable one as a check
// box). Every view that shows such controls calls this before building them; calls after the
// first do nothing.
void installControlAccessibility();

// Tells assistive technologies that which item `control` has chosen (or whether it is the chosen
// one) changed, so a screen reader following it speaks the new choice.
void notifyChoiceChanged(QObject* control);

}  // namespace halvorn
