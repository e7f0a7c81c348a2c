#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include "StatusMenuEntry.h"
#include "sni/DBusMenuTypes.h"

namespace halvorn {

// The quick menu exported over com.canonical.dbusmenu, for hosts that draw an item's menu
// themselves. It holds one flat menu under the root (id 0). A new menu with the same items in
// the same places is announced as changed properties, any other as a new layout revision.
class DBusMenuExporter final : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    explicit DBusMenuExporter(QObject* parent = nullptr);

    // Exports the menu at `path`; false when the path is taken on that connection.
    bool exportOn(QDBusConnection bus, const QString& path);

    void setMenu(const StatusMenu& menu);
    const StatusMenu& menu() const { return menu_; }
    uint revision() const { return revision_; }

    // What the exported methods answer. `names` empty means every property.
    bool contains(int id) const;
    dbusmenu::LayoutItem layout(int parentId, int depth, const QStringList& names) const;
    QVariantMap properties(int id, const QStringList& names) const;
    // A host's event; a click on a known entry is reported once control is back in the event
    // loop, so the reply reaches the host before the action runs (quitting included).
    void handleEvent(int id, const QString& eventId);
    // Answers the D-Bus call being handled with an InvalidArgs error instead of its reply.
    void refuseCall(const QString& message);

signals:
    void entryChosen(int id);
    void layoutUpdated(uint revision, int parent);
    void itemsPropertiesUpdated(const dbusmenu::ItemPropertiesList& updated,
                                const dbusmenu::ItemPropertyNamesList& removed);

private:
    StatusMenu menu_;
    uint revision_ = 1;
};

}  // namespace halvorn
