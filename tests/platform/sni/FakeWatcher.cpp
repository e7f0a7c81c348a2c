// A stand-in org.kde.StatusNotifierWatcher for the tray item's tests. It owns the watcher's name on
// the bus whose address is its only argument and keeps what registers in
// RegisteredStatusNotifierItems, as a real watcher does, so a test reads it back over the bus.
// Tests start it under the name of the host it stands for: hosts are told apart by process name.
// With "--no-host" after the address it reports that no host is registered.

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>

class FakeWatcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit FakeWatcher(bool hostRegistered) : hostRegistered_(hostRegistered) {}
    QStringList registeredItems() const { return items_; }
    bool hostRegistered() const { return hostRegistered_; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        // An item may name itself by object path alone; then its bus name is the sender's.
        const QString entry = service.startsWith(QLatin1Char('/')) ? message().service() + service : service;
        if (!items_.contains(entry)) items_ << entry;
        emit StatusNotifierItemRegistered(entry);
    }
    void RegisterStatusNotifierHost(const QString&) {}
    // Not part of the interface: drops an item as a host that failed to take it does.
    void DropItem(const QString& entry) {
        items_.removeAll(entry);
        emit StatusNotifierItemUnregistered(entry);
    }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    bool hostRegistered_;
    QStringList items_;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--no-host")) {
        std::fprintf(stderr, "usage: %s BUS-ADDRESS [--no-host]\n", argv[0]);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("watcher"));
    FakeWatcher watcher(argc == 2);
    // The object first, then the name: whoever sees the name appear can call it at once.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "could not claim the watcher's name\n");
        return 1;
    }
    return QCoreApplication::exec();
}

#include "FakeWatcher.moc"
