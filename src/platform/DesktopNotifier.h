#pragma once

#include <QObject>
#include <QString>

namespace halvorn {

// One message for the desktop's notification area.
struct DesktopNotification {
    QString title;
    QString body;
    bool urgent = false;  // the server may keep it on screen until it is dismissed

    bool operator==(const DesktopNotification&) const = default;
};

// The desktop's notifications. The program keeps one notification at a time: each one shown
// replaces the previous one where that is still on screen, instead of stacking beside it.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Never blocks and never fails visibly: without a notification server nothing is shown.
    virtual void show(const DesktopNotification& notification) = 0;

signals:
    // The user clicked the notification shown last.
    void clicked();
};

}  // namespace halvorn
