/*
 * Declares the D-Bus face of the quick menu: the interface's read-only properties, the dbusmenu
 * methods as slots, and the signals hosts listen for. All properties have fixed values except the
 * text direction, which follows the application's layout direction. The adaptor is created as a
 * child of its exporter and keeps a raw pointer to it, so the exporter outlives every use of that
 * pointer.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>

#include "sni/DBusMenuTypes.h"

namespace halvorn {

class DBusMenuExporter;

// The com.canonical.dbusmenu interface as hosts call it.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenuExporter* exporter);

    // The dbusmenu protocol version this adaptor reports.
    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    // No icon theme paths are offered, as the exported entries carry no icon properties.
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   halvorn::dbusmenu::LayoutItem& layout);
    QList<halvorn::dbusmenu::ItemProperties> GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<halvorn::dbusmenu::Event>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<halvorn::dbusmenu::ItemProperties>& updatedProps,
                                const QList<halvorn::dbusmenu::ItemPropertyNames>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    bool known(int id);

    // The QObject parent of this adaptor, which destroys the adaptor along with itself.
    DBusMenuExporter* exporter_;
};

}  // namespace halvorn
