/*
 * Holds the flat quick menu and turns it into dbusmenu answers. Each entry maps to a property map:
 * an escaped label or the separator type, plus enabled, visible and an optional shortcut. The
 * root, id 0, carries only children-display. setMenu compares the new menu with the old one: a
 * different sequence of ids and separator flags raises the revision and announces a new layout,
 * while an equal shape sends only the properties that differ for each entry. Queries filter by the
 * names a host asks for, and clicks come out later through entryChosen.
 */
#include "sni/DBusMenuExporter.h"

#include <QDBusError>
#include <QDBusVariant>
#include <QTimer>

#include "sni/DBusMenuAdaptor.h"

namespace halvorn {

namespace {

// Tells hosts that the root shows its children as a submenu.
const QString rootChildrenDisplay = QStringLiteral("submenu");

// dbusmenu labels take "_" as the mnemonic mark; a literal one is doubled.
QString escapedLabel(const QString& label) { return QString(label).replace(QLatin1Char('_'), QStringLiteral("__")); }

// A key sequence as dbusmenu spells it: one list of key names per chord.
dbusmenu::Shortcut shortcutOf(const QKeySequence& sequence) {
    dbusmenu::Shortcut chords;
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        QStringList keys;
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & Qt::ControlModifier) keys << QStringLiteral("Control");
        if (modifiers & Qt::AltModifier) keys << QStringLiteral("Alt");
        if (modifiers & Qt::ShiftModifier) keys << QStringLiteral("Shift");
        if (modifiers & Qt::MetaModifier) keys << QStringLiteral("Super");
        // PortableText gives Qt's English key names, e.g. "Q" for Qt::Key_Q. Single characters are
        // lowered, so Ctrl+Q becomes ["Control", "q"].
        QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        if (key.size() == 1) key = key.toLower();
        keys << key;
        chords << keys;
    }
    return chords;
}

QVariantMap allProperties(const StatusMenuEntry& entry) {
    QVariantMap properties;
    if (entry.isSeparator) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        properties.insert(QStringLiteral("label"), escapedLabel(entry.label));
    }
    properties.insert(QStringLiteral("enabled"), entry.enabled);
    properties.insert(QStringLiteral("visible"), true);
    // Without a shortcut the key is absent, so a shortcut dropped by setMenu shows up in the
    // removed list.
    if (!entry.shortcut.isEmpty()) {
        properties.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcutOf(entry.shortcut)));
    }
    return properties;
}

// Names not in the map are skipped, so asking only for an unknown property yields an empty map,
// which GetProperty turns into a refusal.
QVariantMap filtered(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty()) return properties;
    QVariantMap result;
    for (const QString& name : names) {
        if (properties.contains(name)) result.insert(name, properties.value(name));
    }
    return result;
}

// Same length and, position by position, the same id and separator flag; labels, enabled state and
// shortcuts may differ. E.g. ids [1,2,3] and [1,3,2] differ in shape and force a new layout.
bool sameShape(const StatusMenu& a, const StatusMenu& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].isSeparator != b[i].isSeparator) return false;
    }
    return true;
}

}  // namespace

DBusMenuExporter::DBusMenuExporter(QObject* parent) : QObject(parent) {
    dbusmenu::registerTypes();
    // The adaptor must exist before exportOn, which exports only adaptors. As a child of this
    // object it is destroyed with it.
    new DBusMenuAdaptor(this);
}

bool DBusMenuExporter::exportOn(QDBusConnection bus, const QString& path) {
    return bus.registerObject(path, this, QDBusConnection::ExportAdaptors);
}

void DBusMenuExporter::setMenu(const StatusMenu& menu) {
    // An identical menu sends no signal at all.
    if (menu == menu_) return;
    // old keeps the previous menu for the comparison below.
    const StatusMenu old = std::exchange(menu_, menu);
    if (!sameShape(old, menu_)) {
        ++revision_;
        // The layout is announced from the root, id 0, which is the only item with children.
        emit layoutUpdated(revision_, 0);
        return;
    }
    dbusmenu::ItemPropertiesList updated;
    dbusmenu::ItemPropertyNamesList removed;
    // With equal shapes, index i names the same entry in both menus, so entries are compared in
    // place.
    for (qsizetype i = 0; i < menu_.size(); ++i) {
        if (old[i] == menu_[i]) continue;
        const QVariantMap before = allProperties(old[i]);
        const QVariantMap after = allProperties(menu_[i]);
        QVariantMap changed;
        for (auto it = after.begin(); it != after.end(); ++it) {
            // A key new in after compares against an invalid QVariant, so it always counts as
            // changed.
            if (before.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
        }
        QStringList gone;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!after.contains(it.key())) gone << it.key();
        }
        if (!changed.isEmpty()) updated << dbusmenu::ItemProperties{menu_[i].id, changed};
        if (!gone.isEmpty()) removed << dbusmenu::ItemPropertyNames{menu_[i].id, gone};
    }
    emit itemsPropertiesUpdated(updated, removed);
}

bool DBusMenuExporter::contains(int id) const {
    // The root always exists, even with an empty menu.
    if (id == 0) return true;
    return std::any_of(menu_.begin(), menu_.end(), [id](const StatusMenuEntry& e) { return e.id == id; });
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList& names) const {
    if (id == 0) return filtered({{QStringLiteral("children-display"), rootChildrenDisplay}}, names);
    for (const StatusMenuEntry& entry : menu_) {
        if (entry.id == id) return filtered(allProperties(entry), names);
    }
    return {};
}

dbusmenu::LayoutItem DBusMenuExporter::layout(int parentId, int depth, const QStringList& names) const {
    dbusmenu::LayoutItem item{parentId, properties(parentId, names), {}};
    // Only the root has children; a depth of 0 asks for the item alone, -1 for everything.
    if (parentId == 0 && depth != 0) {
        for (const StatusMenuEntry& entry : menu_) {
            item.children << QDBusVariant(
                QVariant::fromValue(dbusmenu::LayoutItem{entry.id, filtered(allProperties(entry), names), {}}));
        }
    }
    return item;
}

void DBusMenuExporter::refuseCall(const QString& message) {
    // Outside a D-Bus call there is no message to answer, so a refusal does nothing.
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, message);
}

void DBusMenuExporter::handleEvent(int id, const QString& eventId) {
    // Only "clicked" counts; every other event id, and any event on the root, is dropped.
    if (eventId != QLatin1String("clicked") || id == 0) return;
    const auto entry = std::find_if(menu_.begin(), menu_.end(), [id](const StatusMenuEntry& e) { return e.id == id; });
    if (entry == menu_.end() || entry->isSeparator || !entry->enabled) return;
    // With this as the context object, the queued emission is dropped if the exporter is destroyed
    // first; id is captured by value.
    QTimer::singleShot(0, this, [this, id] { emit entryChosen(id); });
}

}  // namespace halvorn
