#include "ApplicationIdentity.h"

#include <QApplication>
#include <QIcon>

#include "ApplicationId.h"
#include "PlatformFactory.h"

namespace halvorn {

void applyApplicationIdentity() {
    const QString id = QString::fromLatin1(platform::applicationId);
    QApplication::setApplicationName(QStringLiteral("Halvorn"));
    QApplication::setDesktopFileName(id);
    platform::labelWindowsWithDesktopEntry(id);
    // Without an installed icon (a build run from its folder) the built-in copy stands in.
    QApplication::setWindowIcon(QIcon::fromTheme(id, QIcon(QStringLiteral(":/icons/%1.svg").arg(id))));
}

}  // namespace halvorn
