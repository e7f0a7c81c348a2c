#pragma once

class QAbstractButton;
class QPainter;
class QRectF;
class QWidget;

namespace halvorn {

// Makes a custom-painted button reachable from the keyboard: Tab stops on it (a click with the
// mouse does not take the focus from where the user typed), Space presses it as for any button
// and Enter or Return clicks it. Its paint event draws the ring below while it has the focus.
void makeKeyboardButton(QAbstractButton* button);

// The focus ring of a custom-painted control: a 2-point line in the accent colour just inside
// `shape` (rounded by `radius`) with a hairline of the window's colour within, drawn while
// `widget` has the focus and the keyboard moved it there.
void paintFocusRing(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius);

}  // namespace halvorn
