#include "qt/QtPanelWindowSupport.h"

#include <QGuiApplication>

namespace halvorn {

bool QtPanelWindowSupport::isCompositing() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QtPanelWindowSupport::prepareFloatingPanel(QWindow&) {}

bool QtPanelWindowSupport::canPlaceWindows() const { return !isCompositing(); }

bool QtPanelWindowSupport::isMouseButtonPressed() const { return QGuiApplication::mouseButtons() != Qt::NoButton; }

}  // namespace halvorn
