#include "qt/QtCapsuleWindowSupport.h"

#include <QCursor>
#include <QGuiApplication>

#include "qt/QtCompositorProbe.h"

namespace halvorn {

bool QtCapsuleWindowSupport::isCompositing() const { return QtCompositorProbe().isCompositing(); }

void QtCapsuleWindowSupport::prepareCapsuleWindow(QWindow&) {}

// A Wayland compositor takes the input region from the window's mask, which would cut the
// picture as well: the whole window takes clicks there.
void QtCapsuleWindowSupport::setInputRegion(QWindow&, const QRegion&) {}

bool QtCapsuleWindowSupport::canPlaceWindows() const { return !isCompositing(); }

bool QtCapsuleWindowSupport::isMouseButtonPressed() const { return QGuiApplication::mouseButtons() != Qt::NoButton; }

QPoint QtCapsuleWindowSupport::pointerPosition() const { return QCursor::pos(); }

}  // namespace halvorn
