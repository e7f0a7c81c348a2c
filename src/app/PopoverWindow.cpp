#include "PopoverWindow.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "PlatformFactory.h"
#include "popover/StatusPopoverView.h"

namespace halvorn {

namespace {

// Wayland grants a popup only to a recent input event of one of our windows, and a host's click
// on the item is none: there the popover is a frameless window of its own, which the compositor
// places (a fixed size makes tiling compositors float it), closed when it loses the focus.
bool popupNeedsInput() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

PopoverWindow::PopoverWindow(AppStateStore& store) : PopoverWindow(store, platform::makeCompositorProbe()) {}

PopoverWindow::PopoverWindow(AppStateStore& store, std::unique_ptr<CompositorProbe> compositor)
    : QWidget(nullptr, (popupNeedsInput() ? Qt::Window : Qt::Popup) | Qt::FramelessWindowHint),
      compositor_(std::move(compositor)),
      closesOnDeactivation_(popupNeedsInput()) {
    setObjectName(QStringLiteral("HalvornPopover"));
    setWindowTitle(QStringLiteral("Halvorn"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new StatusPopoverView(
        store, [this] { close(); }, this);
    content_->setFixedSize(width, height);
    layout->addWidget(content_);
    applyFrame(false);
}

PopoverWindow::~PopoverWindow() = default;

void PopoverWindow::applyFrame(bool composited) {
    composited_ = composited;
    if (testAttribute(Qt::WA_WState_Created)) destroy();
    setAttribute(Qt::WA_TranslucentBackground, composited);
    const QMargins margins = composited ? shadow.margins() : QMargins();
    layout()->setContentsMargins(margins);
    setFixedSize(QSize(width, height).grownBy(margins));
    content_->setCornerRadius(composited ? cornerRadius : 0);
    shadowImage_ = {};
}

QRect PopoverWindow::contentRect() const {
    const QMargins margins = composited_ ? shadow.margins() : QMargins();
    return {QPoint(margins.left(), margins.top()), QSize(width, height)};
}

bool PopoverWindow::event(QEvent* event) {
    if (closesOnDeactivation_ && event->type() == QEvent::WindowDeactivate && isVisible()) close();
    return QWidget::event(event);
}

void PopoverWindow::mousePressEvent(QMouseEvent* event) {
    // The shadow is no part of the popover: a click on it is a click beside it.
    if (!contentRect().contains(event->position().toPoint())) {
        event->accept();
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::paintEvent(QPaintEvent*) {
    if (!composited_) return;
    const double scale = devicePixelRatioF();
    if (shadowImage_.size() != size() * scale) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(contentRect()), cornerRadius, cornerRadius);
        shadowImage_ = shadow.render(shape, size(), scale);
    }
    QPainter(this).drawImage(QPointF(0, 0), shadowImage_);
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
    // Asked at each opening: a compositing manager may have started or quit since the last one.
    // Where the compositor places the popover (Wayland) it has no margin of its own to place.
    const bool composited = !popupNeedsInput() && compositor_->isCompositing();
    if (composited != composited_ && !isVisible()) applyFrame(composited);
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(anchor - QPoint(width, 0), QSize(2 * width, 2 * height));
    // The content is placed; the shadow's margin lies round it, off the screen's edge if need be.
    move(placement(anchor, QSize(width, height), available) - contentRect().topLeft());
    show();
    raise();
    activateWindow();
}

}  // namespace halvorn
