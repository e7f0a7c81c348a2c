#include "components/HorizontalWheelScroll.h"

#include <cmath>
#include <cstdlib>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace halvorn {

namespace {

class HorizontalWheelFilter final : public QObject {
public:
    HorizontalWheelFilter(QAbstractScrollArea* strip) : QObject(strip), strip_(strip) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        // A sideways turn (a touchpad, a tilting wheel) already scrolls the strip.
        if (std::abs(angle.y()) <= std::abs(angle.x())) return false;
        QScrollBar* bar = strip_->horizontalScrollBar();
        if (bar->maximum() <= bar->minimum()) return false;
        double step = 0;
        if (!wheel->pixelDelta().isNull()) {
            step = -wheel->pixelDelta().y();
        } else {
            // One notch (120) moves as far as a notch moves a list: a few lines' worth.
            step = -angle.y() / 120.0 * bar->singleStep() * QApplication::wheelScrollLines();
        }
        if (wheel->inverted()) step = -step;
        bar->setValue(bar->value() + static_cast<int>(std::lround(step)));
        return true;
    }

private:
    QAbstractScrollArea* strip_;
};

}  // namespace

void scrollVerticalWheelHorizontally(QAbstractScrollArea* strip) {
    strip->viewport()->installEventFilter(new HorizontalWheelFilter(strip));
}

}  // namespace halvorn
