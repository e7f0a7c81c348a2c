#pragma once

#include <optional>
#include <string>

#include <QHash>
#include <QImage>
#include <QString>

#include "xdg/DesktopEntries.h"

namespace halvorn::x11 {

// The installed applications' desktop entries and their pictures, shared by the workspace
// backends. Theme icons need a QGuiApplication; without one they are skipped.
class ApplicationCatalog {
public:
    // Re-reads the desktop entries when they changed on disk (cheap when they did not).
    void refresh();

    const xdg::DesktopEntry* match(const xdg::WindowIdentity& window) const { return index_.match(window); }

    // The entry's Icon (a theme name or a file) at 64 px; null when it cannot be found or drawn.
    QImage entryIcon(const xdg::DesktopEntry& entry);

    // The default handler of inode/directory.
    std::optional<std::string> fileManager();

    static QImage fileIcon(const QString& path);

    // A plain sheet, for when the desktop offers no picture at all.
    static QImage genericIcon();

private:
    xdg::DesktopEntryIndex index_;
    QHash<QString, QImage> iconCache_;  // by Icon value; cleared when the entries are re-read
};

}  // namespace halvorn::x11
