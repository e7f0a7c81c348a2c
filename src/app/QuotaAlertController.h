#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "AppStateStore.h"
#include "DesktopNotifier.h"
#include "alerts/QuotaAlertTracker.h"

namespace halvorn {

// Tells the user through the desktop's notifications when the remaining quota falls below 20 %,
// below 10 % or is used up, and when it is back at 50 % or more. It follows the published
// snapshots while the store's quota alerts switch is on; turning the switch on starts afresh, as a
// launch does, with at most one alert for the level the quota is at. A click on the notification
// brings up the console.
class QuotaAlertController final : public QObject {
    Q_OBJECT

public:
    explicit QuotaAlertController(std::unique_ptr<DesktopNotifier> notifier, QObject* parent = nullptr);

    // The process-wide controller on the session bus, made on first use and never released.
    static QuotaAlertController& shared();

    // Keeps the store weakly. The snapshot it holds now is not judged: until the first scan it
    // is the placeholder, not the user's quota.
    void attach(AppStateStore& store);

signals:
    // A notification was clicked: the console is to come up.
    void openManagerRequested();

private:
    void snapshotPublished();
    void switchChanged();

    std::unique_ptr<DesktopNotifier> notifier_;
    QPointer<AppStateStore> store_;
    QuotaAlertTracker tracker_;
};

}  // namespace halvorn
