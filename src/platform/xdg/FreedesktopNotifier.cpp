#include "xdg/FreedesktopNotifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace halvorn {

namespace {

// A server that does not answer in this time is taken as absent; the next notification is sent
// all the same.
constexpr int replyTimeoutMilliseconds = 10000;

QString latin1(const char* text) { return QString::fromLatin1(text); }

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : DesktopNotifier(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    bus_.connect(latin1(service), latin1(path), latin1(interface), QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(latin1(service), latin1(path), latin1(interface), QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void FreedesktopNotifier::show(const DesktopNotification& notification) {
    if (!bus_.isConnected()) return;
    if (sending_) {
        waiting_ = notification;
        return;
    }
    send(notification);
}

void FreedesktopNotifier::send(const DesktopNotification& notification) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(latin1(service), latin1(path), latin1(interface), QStringLiteral("Notify"));
    QVariantMap hints;
    // 1 normal, 2 critical; a byte, as the protocol has it.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(notification.urgent ? 2 : 1));
    hints.insert(QStringLiteral("desktop-entry"), latin1(desktopEntry));
    // The default action is what a click on the notification does; its label shows where a server
    // lists actions.
    const QStringList actions{latin1(defaultAction), QCoreApplication::translate("Tray", "打开控制台")};
    call << latin1(appName) << shownId_ << latin1(iconName) << notification.title << notification.body << actions
         << hints << -1;
    sending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, replyTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isValid()) shownId_ = reply.value();
        sending_ = false;
        if (waiting_) {
            const DesktopNotification next = *waiting_;
            waiting_.reset();
            send(next);
        }
    });
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& action) {
    // Some servers send these signals to every client: only a click on ours concerns us.
    if (id == 0 || id != shownId_ || action != QLatin1String(defaultAction)) return;
    emit clicked();
}

void FreedesktopNotifier::notificationClosed(uint id, uint reason) {
    (void)reason;
    if (id == shownId_) shownId_ = 0;
}

}  // namespace halvorn
