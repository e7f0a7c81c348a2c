/*
 * Uses the same Wayland test as the compositor probe; windows may be placed only off Wayland, and
 * mouse buttons and position come from Qt's last known state.
 */
#include "qt/QtPanelWindowSupport.h"

#include <QCursor>
#include <QGuiApplication>

namespace halvorn {

bool QtPanelWindowSupport::isCompositing() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Panels need no preparation on these platforms.
void QtPanelWindowSupport::prepareFloatingPanel(QWindow&) {}

bool QtPanelWindowSupport::canPlaceWindows() const { return !isCompositing(); }

bool QtPanelWindowSupport::isMouseButtonPressed() const { return QGuiApplication::mouseButtons() != Qt::NoButton; }

QPoint QtPanelWindowSupport::pointerPosition() const { return QCursor::pos(); }

}  // namespace halvorn
