#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace halvorn {

// One line of the item's quick menu, as the program describes it once for every way it is shown:
// our own QMenu, or the menu exported for the host to draw.
struct StatusMenuEntry {
    int id = 0;  // unique within the menu and above 0 (0 is the menu itself)
    QString label;
    bool isSeparator = false;
    bool enabled = true;
    QKeySequence shortcut;

    bool operator==(const StatusMenuEntry&) const = default;
};
using StatusMenu = QList<StatusMenuEntry>;

}  // namespace halvorn
