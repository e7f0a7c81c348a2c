#pragma once

#include <filesystem>
#include <string>

#include <QDBusConnection>
#include <QStringList>
#include <QVariant>

#include "ChildProcess.h"
#include "WaitUntil.h"

// A private session bus and a fake tray host on it, for tests of the tray item.
namespace halvorn::testing {

// A dbus-daemon of its own, stopped on destruction.
class PrivateBus {
public:
    ~PrivateBus() { stop(); }
    // Starts it with `environment` (the environment services it starts inherit). `openToAllUsers`:
    // other users' programs may connect too, as a desktop run by an unprivileged user needs.
    bool start(std::string& error, const std::map<std::string, std::string>& environment = {},
               bool openToAllUsers = false);
    void stop();
    const std::string& address() const { return address_; }
    // A new connection to it under `name`.
    QDBusConnection connect(const QString& name) const;

private:
    ChildProcess daemon_;
    std::string address_;
    std::string configFile_;
};

// The fake StatusNotifierWatcher, started under the process name `hostName` (what the item
// reads from /proc to know its host). Without `hostRegistered` it says no host is there until
// one registers; it refuses the first `refusals` registrations.
class FakeWatcherProcess {
public:
    bool start(const PrivateBus& bus, const std::filesystem::path& scratch, const std::string& hostName,
               const QDBusConnection& observer, bool hostRegistered = true, int refusals = 0);
    void stop() { process_.stop(); }

private:
    ChildProcess process_;
};

inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
inline const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// Sends `call` and runs the event loop until its reply is in (an error reply once `limit` has
// passed), so the object called may live in this process. QDBusConnection::call with
// QDBus::BlockWithGui is no substitute: about once in 170,000 calls it misses a reply that comes
// in just as it starts to wait, and waits for ever, its time limit included.
QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& call,
                         std::chrono::milliseconds limit = std::chrono::seconds(5));
// Reads a property with org.freedesktop.DBus.Properties.Get, as a host does, with callAndWait.
// Invalid on an error reply.
QVariant getProperty(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                     const QString& name);
// What the watcher on `bus` lists as registered items (empty without a watcher).
QStringList registeredItems(const QDBusConnection& bus);
// The watcher's entry of the item that owns `service`: the owner's unique name and the item's
// path, as a watcher lists an item that registered by its path. Empty while nobody owns it.
QString itemEntry(const QDBusConnection& bus, const QString& service);
// Whether the watcher lists the item that owns `service`.
bool itemRegistered(const QDBusConnection& bus, const QString& service);
bool serviceOwned(const QDBusConnection& bus, const QString& service);

}  // namespace halvorn::testing
