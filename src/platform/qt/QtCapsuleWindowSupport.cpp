#include "qt/QtCapsuleWindowSupport.h"

#include <QCursor>
#include <QGuiApplication>

namespace halvorn {

bool QtCapsuleWindowSupport::isCompositing() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QtCapsuleWindowSupport::prepareCapsuleWindow(QWindow&) {}

bool QtCapsuleWindowSupport::canPlaceWindows() const { return !isCompositing(); }

bool QtCapsuleWindowSupport::isMouseButtonPressed() const { return QGuiApplication::mouseButtons() != Qt::NoButton; }

QPoint QtCapsuleWindowSupport::pointerPosition() const { return QCursor::pos(); }

}  // namespace halvorn
