#include "components/KeyboardFocus.h"

#include <algorithm>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

#include "ViewColors.h"

namespace halvorn {

namespace {

// Enter and Return click the button it watches; everything else passes on.
class ReturnClicks final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (!button->isEnabled()) return false;
        button->click();
        return true;
    }
};

}  // namespace

void makeKeyboardButton(QAbstractButton* button) {
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(new ReturnClicks(button));
}

void paintFocusRing(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius) {
    // As with the desktop's own controls: shown once the keyboard moved the focus, not for the
    // control a window focuses when it opens or the user clicks.
    if (!widget.hasFocus() || !widget.window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ViewColors::accent(widget.palette()), 2));
    const QRectF ring = shape.adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(ring, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    // A thin line of the window's colour inside it keeps the ring visible on an accent fill (a
    // switch that is on, a prominent button).
    painter.setPen(QPen(ViewColors::withAlpha(ViewColors::windowBackground(widget.palette()), 0.9), 1));
    const QRectF inner = shape.adjusted(2.5, 2.5, -2.5, -2.5);
    painter.drawRoundedRect(inner, std::max(0.0, radius - 2.5), std::max(0.0, radius - 2.5));
    painter.restore();
}

}  // namespace halvorn
