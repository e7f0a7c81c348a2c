/*
 * Finds pictures for desktop entries and for files. Entry icons are drawn once per Icon value at
 * 64 px and cached until a refresh finds the entries changed on disk; file icons come from Qt's
 * file icon provider, then a theme name chosen by kind of file. A drawn sheet stands in when
 * nothing else is found, and all icon drawing is skipped unless a QGuiApplication runs.
 */
#include "ApplicationCatalog.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace halvorn::x11 {

namespace {

constexpr int kIconSide = 64;

// QIcon draws through the GUI application's platform; with only a core application (or none) it
// must not be touched.
bool canDrawIcons() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QImage render(const QIcon& icon) {
    if (icon.isNull()) return {};
    // Ratio 1.0 fixes the request at 64 by 64 pixels, whatever the screen's scale.
    return icon.pixmap(QSize(kIconSide, kIconSide), 1.0).toImage();
}

}  // namespace

void ApplicationCatalog::refresh() {
    // The cache is keyed by the Icon value alone, so it is emptied whenever the index reports that
    // it re-read the entries.
    if (index_.refresh()) iconCache_.clear();
}

QImage ApplicationCatalog::entryIcon(const xdg::DesktopEntry& entry) {
    if (entry.icon.empty() || !canDrawIcons()) return {};
    const auto key = QString::fromStdString(entry.icon);
    // Failures are cached too, as null images, so an unknown name is looked up once per refresh.
    if (const auto it = iconCache_.constFind(key); it != iconCache_.cend()) return *it;
    QImage image;
    // An absolute path is loaded as a file; anything else is treated as a theme name.
    if (key.startsWith('/')) {
        image = render(QIcon(key));
    } else {
        image = render(QIcon::fromTheme(key));
        // Some entries name the theme icon with a file extension.
        if (image.isNull() && (key.endsWith(".png") || key.endsWith(".svg") || key.endsWith(".xpm"))) {
            // All three suffixes are four characters long: "viewer.png" is retried as "viewer".
            image = render(QIcon::fromTheme(key.left(key.size() - 4)));
        }
    }
    iconCache_.insert(key, image);
    return image;
}

std::optional<std::string> ApplicationCatalog::fileManager() {
    refresh();
    // Refreshes first, so a handler installed since the last look is found.
    return xdg::defaultApplicationFor("inode/directory", xdg::mimeAppsFiles(), index_);
}

QImage ApplicationCatalog::fileIcon(const QString& path) {
    // Without a GUI application the generic sheet is returned at once.
    if (!canDrawIcons()) return genericIcon();
    const QFileInfo info(path);
    QImage image = render(QAbstractFileIconProvider().icon(info));
    if (image.isNull()) {
        // A theme name chosen by the kind of file, tried when the provider gives no picture.
        const char* name = info.isDir()          ? "folder"
                           : info.isExecutable() ? "application-x-executable"
                                                 : "text-x-generic";
        image = render(QIcon::fromTheme(QString::fromLatin1(name)));
    }
    return image.isNull() ? genericIcon() : image;
}

QImage ApplicationCatalog::genericIcon() {
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner.
    QPainterPath sheet;
    // In the 64 px square the sheet spans x 14 to 52 and y 6 to 58, with its top right corner cut
    // from (40,6) to (52,18).
    sheet.moveTo(14, 6);
    sheet.lineTo(40, 6);
    sheet.lineTo(52, 18);
    sheet.lineTo(52, 58);
    sheet.lineTo(14, 58);
    sheet.closeSubpath();
    painter.fillPath(sheet, QColor(236, 236, 236));
    painter.setPen(QPen(QColor(140, 140, 140), 2));
    painter.drawPath(sheet);
    // The fold's two edges meet at (40,18) and are stroked with the same grey pen.
    QPainterPath fold;
    fold.moveTo(40, 6);
    fold.lineTo(40, 18);
    fold.lineTo(52, 18);
    painter.drawPath(fold);
    return image;
}

}  // namespace halvorn::x11
