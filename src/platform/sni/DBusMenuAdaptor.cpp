/*
 * Relays the dbusmenu calls a host makes to the exporter this adaptor is attached to, and re-emits
 * the exporter's layout and property updates as the interface's signals. Calls about a single id
 * check it first through known, which answers the pending call with an InvalidArgs error when the
 * id is absent. Group calls skip unknown ids or report them instead. Clicks go to the exporter's
 * handleEvent, which ignores anything but enabled entries that are not separators.
 */
#include "sni/DBusMenuAdaptor.h"

#include <QGuiApplication>

#include "sni/DBusMenuExporter.h"

namespace halvorn {

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenuExporter* exporter) : QDBusAbstractAdaptor(exporter), exporter_(exporter) {
    connect(exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
    connect(exporter, &DBusMenuExporter::itemsPropertiesUpdated, this, &DBusMenuAdaptor::ItemsPropertiesUpdated);
}

QString DBusMenuAdaptor::textDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

// Id 0, the root, always counts as known. Callers still return a value after a refusal, but the
// error reply is what the host receives.
bool DBusMenuAdaptor::known(int id) {
    if (exporter_->contains(id)) return true;
    exporter_->refuseCall(QStringLiteral("no menu item with id %1").arg(id));
    return false;
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                dbusmenu::LayoutItem& layout) {
    if (!known(parentId)) return 0;
    layout = exporter_->layout(parentId, recursionDepth, propertyNames);
    // The exporter's current revision, which setMenu raises only when the menu's shape changes.
    return exporter_->revision();
}

QList<dbusmenu::ItemProperties> DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                                    const QStringList& propertyNames) {
    // Unknown ids are left out, as hosts ask for ids of a layout that may just have changed.
    dbusmenu::ItemPropertiesList result;
    for (int id : ids) {
        if (exporter_->contains(id)) result << dbusmenu::ItemProperties{id, exporter_->properties(id, propertyNames)};
    }
    return result;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    if (!known(id)) return QDBusVariant(QVariant(0));
    const QVariantMap properties = exporter_->properties(id, {name});
    if (!properties.contains(name)) {
        exporter_->refuseCall(QStringLiteral("menu item %1 has no property %2").arg(id).arg(name));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(properties.value(name));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (known(id)) exporter_->handleEvent(id, eventId);
}

// Unlike Event, unknown ids are collected and returned rather than refused, so the known events in
// the same group still run.
QList<int> DBusMenuAdaptor::EventGroup(const QList<dbusmenu::Event>& events) {
    QList<int> idErrors;
    for (const dbusmenu::Event& event : events) {
        if (exporter_->contains(event.id)) {
            exporter_->handleEvent(event.id, event.eventId);
        } else {
            idErrors << event.id;
        }
    }
    return idErrors;
}

// The menu is always up to date when shown: it changes only when the program changes it.
bool DBusMenuAdaptor::AboutToShow(int id) {
    // Called only for its refusal of unknown ids; false tells the host no update is needed.
    known(id);
    return false;
}

// No ids need an update; unknown ones are only reported through idErrors.
QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    for (int id : ids) {
        if (!exporter_->contains(id)) idErrors << id;
    }
    return {};
}

}  // namespace halvorn
