#pragma once

#include <optional>

#include <QDBusConnection>

#include "ApplicationId.h"
#include "DesktopNotifier.h"

namespace halvorn {

// Notifications through org.freedesktop.Notifications on the session bus. Calls are
// asynchronous: a missing server or bus only means nothing is shown. One call is under way at a
// time, so the next one knows the id to replace; a notification asked for meanwhile waits, and
// only the newest of those is sent.
class FreedesktopNotifier final : public DesktopNotifier {
    Q_OBJECT

public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void show(const DesktopNotification& notification) override;

    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    static constexpr const char* interface = "org.freedesktop.Notifications";
    static constexpr const char* appName = "Halvorn";
    static constexpr const char* iconName = platform::applicationId;
    static constexpr const char* desktopEntry = platform::applicationId;
    static constexpr const char* defaultAction = "default";

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void send(const DesktopNotification& notification);

    QDBusConnection bus_;
    uint shownId_ = 0;  // the server's id of our notification on screen; 0 when none
    bool sending_ = false;
    std::optional<DesktopNotification> waiting_;
};

}  // namespace halvorn
