/*
 * Teaches Qt's D-Bus marshalling the dbusmenu structures. registerTypes registers each type, and
 * the stream operators write and read the fields in the order of each structure's signature.
 * Registration has to happen before any of these types crosses the bus; the exporter's constructor
 * calls registerTypes for that reason.
 */
#include "sni/DBusMenuTypes.h"

#include <QDBusMetaType>

namespace halvorn::dbusmenu {

void registerTypes() {
    // A function-local static runs the registrations once; C++ makes its initialisation
    // thread-safe, so repeated or concurrent calls register nothing twice.
    static const bool registered = [] {
        qDBusRegisterMetaType<ItemProperties>();
        qDBusRegisterMetaType<ItemPropertiesList>();
        qDBusRegisterMetaType<ItemPropertyNames>();
        qDBusRegisterMetaType<ItemPropertyNamesList>();
        qDBusRegisterMetaType<LayoutItem>();
        qDBusRegisterMetaType<Event>();
        qDBusRegisterMetaType<EventList>();
        qDBusRegisterMetaType<Shortcut>();
        return true;
    }();
    (void)registered;
}

}  // namespace halvorn::dbusmenu

using namespace halvorn::dbusmenu;

QDBusArgument& operator<<(QDBusArgument& argument, const ItemProperties& item) {
    argument.beginStructure();
    // Reading must mirror this order exactly, as the fields travel by position, not by name.
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ItemPropertyNames& item) {
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ItemPropertyNames& item) {
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const LayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // The array is typed as variants, so the children go out as av, each variant wrapping a nested
    // LayoutItem.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const QDBusVariant& child : item.children) argument << child;
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, LayoutItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // Cleared first so that reading into a reused item keeps none of its earlier children.
    item.children.clear();
    argument.beginArray();
    // Reads until the array ends, so an item without children yields an empty list.
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children << child;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Event& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Event& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}
