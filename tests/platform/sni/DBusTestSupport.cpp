/*
 * Implements the D-Bus test helpers. PrivateBus runs dbus-daemon as a child and learns its address
 * from a pipe. FakeWatcherProcess launches the fake watcher under a chosen process name and
 * returns once the watcher's name is owned. The call helpers send a message and spin a local event
 * loop until the reply comes. start must succeed before connect or address are used, since the
 * address stays empty until then; stop clears it and deletes any configuration file written.
 */
#include "DBusTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

namespace halvorn::testing {

bool PrivateBus::start(std::string& error, const std::map<std::string, std::string>& environment, bool openToAllUsers) {
    // Uses the daemon's session defaults unless openToAllUsers asks for a configuration file of
    // its own.
    std::string configuration = "--session";
    if (openToAllUsers) {
        char pattern[] = "/tmp/halvorn-bus-XXXXXX.conf";
        // mkstemps keeps the last 5 characters, ".conf", as a suffix and replaces the six X's
        // before them.
        const int fd = ::mkstemps(pattern, 5);
        if (fd < 0) {
            error = "no bus configuration file";
            return false;
        }
        // Remembered before the write, so stop(), which the destructor also runs, deletes the file
        // even when the write below fails.
        configFile_ = pattern;
        const std::string text =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
            "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // A short write counts as failure, the same as an error.
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) {
            error = "could not write the bus configuration";
            return false;
        }
        configuration = "--config-file=" + configFile_;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    // The write end's number is named in --print-address and the descriptor is handed to the
    // child. The parent then closes its own copy, so read sees end of file once the daemon exits.
    daemon_ =
        ChildProcess({"/usr/bin/dbus-daemon", configuration, "--nofork", "--print-address=" + std::to_string(fds[1])},
                     environment, {}, fds[1]);
    ::close(fds[1]);
    // The address is printed once the daemon listens.
    std::string text;
    // Waits up to 15 s in 100 ms polls. A poll timeout just loops again, while end of file or a
    // read error ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{fds[0], POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (text.find('\n') == std::string::npos) {
        error = "dbus-daemon did not print its address";
        // Stops the daemon started above and deletes the configuration file.
        stop();
        return false;
    }
    // Only the first line is the address; any text after the newline is dropped.
    address_ = text.substr(0, text.find('\n'));
    return true;
}

void PrivateBus::stop() {
    daemon_.stop();
    address_.clear();
    if (!configFile_.empty()) ::unlink(configFile_.c_str());
    configFile_.clear();
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(QString::fromStdString(address_), name);
}

bool FakeWatcherProcess::start(const PrivateBus& bus, const std::filesystem::path& scratch, const std::string& hostName,
                               const QDBusConnection& observer, bool hostRegistered, int refusals) {
    // The kernel names a process after the file it was started from, links included.
    const auto link = scratch / hostName;
    std::error_code ignored;
    // An earlier start's link is removed first, since create_symlink fails on an existing name. A
    // missing link is fine, so the error is ignored.
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(HALVORN_FAKE_SNI_WATCHER, link);
    std::vector<std::string> arguments{link.string(), bus.address()};
    if (!hostRegistered) arguments.push_back("--no-host");
    if (refusals > 0) arguments.push_back("--refuse=" + std::to_string(refusals));
    process_ = ChildProcess(arguments, {});
    // Ready only once observer sees the watcher's name owned. The fake watcher exports its object
    // before claiming its name, so it can be called at once.
    return waitUntil([&] { return serviceOwned(observer, watcherService); });
}

QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& call, std::chrono::milliseconds limit) {
    // The watcher checks for the reply and listens for it under one lock, and tells of a reply
    // that came first through the event loop: no reply goes unnoticed.
    QDBusPendingCallWatcher pending(bus.asyncCall(call, static_cast<int>(limit.count())));
    QEventLoop loop;
    QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The bus library ends the call with an error at the limit; this is the margin past it.
    QTimer::singleShot(limit + std::chrono::seconds(5), &loop, &QEventLoop::quit);
    // isFinished is checked before exec, so a reply that already arrived does not leave the loop
    // waiting for a signal that has come and gone.
    if (!pending.isFinished()) loop.exec();
    // Only the backstop timer ends the loop without a reply. That case becomes a local Timeout
    // error reply, so callers handle it like any other error.
    if (!pending.isFinished()) return call.createErrorReply(QDBusError::Timeout, QStringLiteral("no reply"));
    return pending.reply();
}

QVariant getProperty(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                     const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = callAndWait(bus, call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Get answers with one variant; this unwraps that single level.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QStringList registeredItems(const QDBusConnection& bus) {
    const QVariant value =
        getProperty(bus, watcherService, watcherPath, watcherService, QStringLiteral("RegisteredStatusNotifierItems"));
    // A string list may arrive still marshalled as a QDBusArgument; anything else is converted
    // directly.
    if (value.canConvert<QDBusArgument>()) {
        QStringList items;
        value.value<QDBusArgument>() >> items;
        return items;
    }
    return value.toStringList();
}

QString itemEntry(const QDBusConnection& bus, const QString& service) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << service;
    const QDBusMessage reply = callAndWait(bus, call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // For an owner ":1.7", this gives ":1.7/StatusNotifierItem", the same form the fake watcher
    // stores for an item that registers by path alone.
    return reply.arguments().first().toString() + itemPath;
}

bool itemRegistered(const QDBusConnection& bus, const QString& service) {
    const QString entry = itemEntry(bus, service);
    // An empty entry short-circuits, so no property call is sent while nobody owns the service.
    return !entry.isEmpty() && registeredItems(bus).contains(entry);
}

bool serviceOwned(const QDBusConnection& bus, const QString& service) {
    // A connection without an interface object reports every service as unowned.
    return bus.interface() && bus.interface()->isServiceRegistered(service).value();
}

}  // namespace halvorn::testing
