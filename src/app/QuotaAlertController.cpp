/*
 * Feeds the store's published snapshots to the desktop notifier. While the alerts switch is on,
 * each snapshot's remaining percent and over-quota flag go through the tracker, and an alert it
 * returns becomes a notification with translated title and body. The tracker is reset on every
 * attach and every switch change, so judging starts afresh then.
 */
#include "QuotaAlertController.h"

#include <QCoreApplication>

#include "CoreText.h"
#include "PlatformFactory.h"
#include "alerts/QuotaAlertMessage.h"
#include "model/StatusFigures.h"

namespace halvorn {

QuotaAlertController::QuotaAlertController(std::unique_ptr<DesktopNotifier> notifier, QObject* parent)
    : QObject(parent), notifier_(std::move(notifier)) {
    connect(notifier_.get(), &DesktopNotifier::clicked, this, &QuotaAlertController::openManagerRequested);
    // The bus connection is to be let go while the application still exists.
    if (qApp) connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { notifier_.reset(); });
}

QuotaAlertController& QuotaAlertController::shared() {
    static QuotaAlertController* const controller =
        new QuotaAlertController(platform::makeDesktopNotifier(), QCoreApplication::instance());
    return *controller;
}

void QuotaAlertController::attach(AppStateStore& store) {
    // Re-attaching drops the connections to the earlier store and its settings store, so only the
    // new store's snapshots and switch changes arrive.
    if (store_) {
        disconnect(store_, nullptr, this, nullptr);
        disconnect(&store_->settingsStore(), nullptr, this, nullptr);
    }
    store_ = &store;
    tracker_ = {};
    connect(&store, &AppStateStore::snapshotChanged, this, &QuotaAlertController::snapshotPublished);
    connect(&store.settingsStore(), &SettingsStore::quotaAlertsEnabledChanged, this,
            &QuotaAlertController::switchChanged);
}

void QuotaAlertController::snapshotPublished() {
    if (!store_ || !notifier_ || !store_->settingsStore().quotaAlertsEnabled()) return;
    const QuotaSnapshot& snapshot = store_->snapshot();
    const auto alert = tracker_.update(StatusFigures::remainingPercent(snapshot), snapshot.isOverQuota);
    // An empty result means this snapshot brings no new level to tell.
    if (!alert) return;
    const QuotaAlertMessage message = quotaAlertMessage(*alert, snapshot, translatedCoreText);
    // The third field sets the used-up alert apart from the others.
    notifier_->show(
        {QString::fromStdString(message.title), QString::fromStdString(message.body), *alert == QuotaAlert::usedUp});
}

void QuotaAlertController::switchChanged() {
    // While off nothing is followed; on again, the next snapshot is judged as at a launch.
    tracker_ = {};
}

}  // namespace halvorn
