#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

// The structures of the com.canonical.dbusmenu interface, as they travel on the bus.
namespace halvorn::dbusmenu {

// (ia{sv}): one item's id and properties.
struct ItemProperties {
    int id = 0;
    QVariantMap properties;
};
using ItemPropertiesList = QList<ItemProperties>;

// (ias): names of properties an item no longer has.
struct ItemPropertyNames {
    int id = 0;
    QStringList names;
};
using ItemPropertyNamesList = QList<ItemPropertyNames>;

// (ia{sv}av): an item with its children, each child a variant holding the same structure.
struct LayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<QDBusVariant> children;
};

// (isvu): one event of EventGroup.
struct Event {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using EventList = QList<Event>;

// A key combination: one list of key names per chord, e.g. [["Control", "q"]].
using Shortcut = QList<QStringList>;

// Makes the types known to Qt's D-Bus marshalling; safe to call more than once.
void registerTypes();

}  // namespace halvorn::dbusmenu

QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::dbusmenu::ItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::dbusmenu::ItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::dbusmenu::ItemPropertyNames& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::dbusmenu::ItemPropertyNames& item);
QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::dbusmenu::LayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::dbusmenu::LayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::dbusmenu::Event& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::dbusmenu::Event& event);

Q_DECLARE_METATYPE(halvorn::dbusmenu::ItemProperties)
Q_DECLARE_METATYPE(halvorn::dbusmenu::ItemPropertyNames)
Q_DECLARE_METATYPE(halvorn::dbusmenu::LayoutItem)
Q_DECLARE_METATYPE(halvorn::dbusmenu::Event)
