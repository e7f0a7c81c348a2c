#include "CapsuleWindow.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "CapsuleWindowSupport.h"
#include "capsule/CapsuleView.h"

namespace halvorn {

CapsuleWindow::CapsuleWindow(AppStateStore& store, CapsuleWindowSupport& support)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      support_(support),
      translucent_(support.isCompositing()),
      followPointer_(support.canPlaceWindows()) {
    setObjectName(QStringLiteral("HalvornCapsule"));
    setWindowTitle(QStringLiteral("Halvorn"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    // Chosen before the native window exists: it decides the window's visual.
    if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new CapsuleView(store, this);
    content_->setOpaqueBackground(!translucent_);
    layout->addWidget(content_);
    connect(content_, &CapsuleView::capsuleGeometryChanged, this, &CapsuleWindow::updateShape);
}

void CapsuleWindow::updateShape() {
    const QRegion shape = content_->capsuleRegion().translated(content_->pos());
    if (translucent_) {
        // Blended: the whole window is shown, its edge antialiased and its shadow in the margin;
        // only the clicks are cut to the capsule, so the margin lets them through to the windows
        // below. A 1-bit shape would cut the edge's soft pixels away.
        if (testAttribute(Qt::WA_WState_Created) && windowHandle()) support_.setInputRegion(*windowHandle(), shape);
        return;
    }
    if (shape.isEmpty()) {
        clearMask();
    } else {
        setMask(shape);
    }
}

void CapsuleWindow::prepareShape() {
    content_->setGeometry(rect());
    updateShape();
}

void CapsuleWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit moved();
}

void CapsuleWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateShape();
}

void CapsuleWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Where the program may not place windows (Wayland) the compositor moves it. On X11 the window
    // follows the pointer itself: a window manager's move reports the new place only after the
    // button is up, too late to tell the user's move from the program's.
    if (!followPointer_) {
        if (windowHandle()) windowHandle()->startSystemMove();
        return;
    }
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    dragTopLeft_ = frameGeometry().topLeft();
}

void CapsuleWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    dragTopLeft_ = event->globalPosition().toPoint() - dragOffset_;
    move(dragTopLeft_);
}

void CapsuleWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        // The place the drag asked for, not the window's geometry: the window manager's reports
        // of the last moves may still be on their way.
        emit dragFinished(dragTopLeft_ + (geometry().topLeft() - frameGeometry().topLeft()));
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace halvorn
