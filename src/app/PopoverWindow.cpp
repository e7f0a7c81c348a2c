#include "PopoverWindow.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "popover/StatusPopoverView.h"

namespace halvorn {

namespace {

// Wayland grants a popup only to a recent input event of one of our windows, and a host's click
// on the item is none: there the popover is a frameless window of its own, which the compositor
// places (a fixed size makes tiling compositors float it), closed when it loses the focus.
bool popupNeedsInput() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

PopoverWindow::PopoverWindow(AppStateStore& store)
    : QWidget(nullptr, (popupNeedsInput() ? Qt::Window : Qt::Popup) | Qt::FramelessWindowHint),
      closesOnDeactivation_(popupNeedsInput()) {
    setObjectName(QStringLiteral("HalvornPopover"));
    setWindowTitle(QStringLiteral("Halvorn"));
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new StatusPopoverView(
        store, [this] { close(); }, this);
    layout->addWidget(content_);
}

bool PopoverWindow::event(QEvent* event) {
    if (closesOnDeactivation_ && event->type() == QEvent::WindowDeactivate && isVisible()) close();
    return QWidget::event(event);
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QPoint PopoverWindow::placement(QPoint anchor, QSize size, QRect available) {
    int x = anchor.x() - size.width() / 2;
    int y = anchor.y() + 4;
    // A panel at the bottom of the screen: open upwards.
    if (y + size.height() > available.bottom() && anchor.y() - 4 - size.height() >= available.top()) {
        y = anchor.y() - 4 - size.height();
    }
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

void PopoverWindow::showBelow(QPoint anchor) {
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(anchor - QPoint(width, 0), QSize(2 * width, 2 * height));
    move(placement(anchor, size(), available));
    show();
    raise();
    activateWindow();
}

}  // namespace halvorn
