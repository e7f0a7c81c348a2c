// A stand-in org.kde.StatusNotifierWatcher for the tray item's tests. It owns the watcher's name on
// the bus whose address is its only argument and keeps what registers in
// RegisteredStatusNotifierItems, as a real watcher does, so a test reads it back over the bus.
// Tests start it under the name of the host it stands for: hosts are told apart by process name.
// Options after the address:
//   --no-host     it reports that no host is registered, until one calls RegisterStatusNotifierHost;
//   --refuse=N    it refuses the first N registrations as Plasma's watcher does while its session
//                 daemon is still loading it ("No such object path").
// RegistrationAttempts (not part of the interface) counts every registration, refused or not.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>

class FakeWatcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(int RegistrationAttempts READ registrationAttempts)

public:
    FakeWatcher(bool hostRegistered, int refusals) : hostRegistered_(hostRegistered), refusals_(refusals) {}
    QStringList registeredItems() const { return items_; }
    bool hostRegistered() const { return hostRegistered_; }
    int protocolVersion() const { return 0; }
    int registrationAttempts() const { return attempts_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        ++attempts_;
        if (refusals_ > 0) {
            --refusals_;
            sendErrorReply(QDBusError::UnknownObject, QStringLiteral("No such object path '/StatusNotifierWatcher'"));
            return;
        }
        // An item may name itself by object path alone; then its bus name is the sender's.
        const QString entry = service.startsWith(QLatin1Char('/')) ? message().service() + service : service;
        if (!items_.contains(entry)) items_ << entry;
        emit StatusNotifierItemRegistered(entry);
    }
    void RegisterStatusNotifierHost(const QString&) {
        hostRegistered_ = true;
        emit StatusNotifierHostRegistered();
    }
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
    int refusals_;
    int attempts_ = 0;
    QStringList items_;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    bool hostRegistered = true;
    int refusals = 0;
    bool understood = argc >= 2;
    for (int i = 2; i < argc && understood; ++i) {
        const std::string option = argv[i];
        if (option == "--no-host") {
            hostRegistered = false;
        } else if (option.rfind("--refuse=", 0) == 0) {
            refusals = std::atoi(option.c_str() + 9);
        } else {
            understood = false;
        }
    }
    if (!understood) {
        std::fprintf(stderr, "usage: %s BUS-ADDRESS [--no-host] [--refuse=N]\n", argv[0]);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("watcher"));
    FakeWatcher watcher(hostRegistered, refusals);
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
