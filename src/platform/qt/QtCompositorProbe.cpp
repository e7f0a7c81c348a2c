/*
 * Reports compositing when the Qt platform plugin's name begins with "wayland".
 */
#include "qt/QtCompositorProbe.h"

#include <QGuiApplication>

namespace halvorn {

bool QtCompositorProbe::isCompositing() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace halvorn
