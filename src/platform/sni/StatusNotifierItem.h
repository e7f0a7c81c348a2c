#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include <QDBusConnection>
#include <QImage>
#include <QString>

#include "StatusItem.h"
#include "sni/HostProfile.h"
#include "sni/RetrySchedule.h"
#include "sni/SniTypes.h"

class QDBusServiceWatcher;
class QDBusPendingCallWatcher;
class QTimer;

namespace halvorn {

class DBusMenuExporter;
class DesktopColorScheme;

// Our own org.kde.StatusNotifierItem on the session bus, with its quick menu exported over
// com.canonical.dbusmenu. It registers with the StatusNotifierWatcher and keeps at it: at once
// when the watcher's name gets a new owner or a host registers, and on a growing schedule while
// the watcher refuses it, has no host, or the host drops it. It knows its host by the process
// that owns the watcher's name; what it publishes follows that host's profile. Every bus call is
// asynchronous: a stalled bus delays the item but never the program.
class StatusNotifierItem final : public StatusItem {
    Q_OBJECT

public:
    // `firstRetry`: the first wait of the registration's retry schedule.
    explicit StatusNotifierItem(QDBusConnection bus, QObject* parent = nullptr,
                                std::chrono::milliseconds firstRetry = RetrySchedule::defaultFirst);
    ~StatusNotifierItem() override;

    void setPictures(const ScaledPicture& wide, const ScaledPicture& square) override;
    void setToolTip(const StatusToolTip& tip) override;
    bool showsWidePicture() const override { return profile_.drawsWidePicture; }
    void setMenu(const StatusMenu& menu) override;
    void setLabel(const QString& text) override;
    // The host's own bar colour where its profile knows it, else the desktop's colour scheme.
    PanelShade panelShade() const override;

    // Registered with a watcher that reports a host: the host can show the item.
    bool isShown() const { return shown_; }
    QString serviceName() const { return serviceName_; }
    // The host's process name, as read when the item last registered.
    QString hostProcessName() const { return hostProcessName_; }
    const HostProfile& hostProfile() const { return profile_; }

    // What the exported properties read.
    QString iconName() const { return iconName_; }
    QList<sni::IconPixmap> iconPixmaps() const { return iconPixmaps_; }
    sni::ToolTip toolTip() const;
    QString label() const { return profile_.showsLabel ? label_ : QString(); }
    // The menu as exported: the program's, led on some hosts by an entry for the popover.
    StatusMenu exportedMenu() const;

    static constexpr int popoverEntryId = 1000;
    static constexpr int popoverSeparatorId = 1001;
    static constexpr const char* popoverEntryLabel = QT_TRANSLATE_NOOP("Tray", "显示额度面板");
    static constexpr const char* menuPath = "/MenuBar";
    static constexpr int iconSignalInterval = 1000;  // milliseconds

    // Called by the exported methods; x and y are in device pixels.
    void handleActivate(int x, int y);
    void handleContextMenu(int x, int y);

signals:
    // Whether the host can show the item changed (also sent once the first answer is in).
    void shownChanged(bool shown);
    void newIcon();
    void newToolTip();
    void newLabel(const QString& label, const QString& guide);

private slots:
    void hostRegistered();
    void itemUnregistered(const QString& service);

private:
    void requestName();
    void checkWatcher();
    void registerWithWatcher();
    void checkHost();
    void watcherOwnerChanged(const QString& newOwner);
    // Registers again once the schedule's next wait has passed, unless a retry is already due.
    void retryLater(const char* why);
    void setShown(bool shown);
    void applyProfile(const HostProfile& profile);
    void republish();
    void announceIcon();
    void announceToolTip();
    // Runs `done` with the reply once it arrives; a failed call gives an invalid reply.
    void whenAnswered(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done);

    QDBusConnection bus_;
    QString serviceName_;
    QDBusServiceWatcher* watcher_ = nullptr;
    DBusMenuExporter* menu_ = nullptr;
    bool exported_ = false;
    bool nameOwned_ = false;
    bool watcherPresent_ = false;
    bool shown_ = false;
    bool answered_ = false;
    bool refused_ = false;  // the last registration was refused
    int registration_ = 0;  // bumped per attempt, so a late answer to an old one is ignored
    HostProfile profile_;
    QString hostProcessName_;
    DesktopColorScheme* colorScheme_ = nullptr;
    ScaledPicture wide_;
    ScaledPicture square_;
    StatusToolTip toolTip_;
    std::pair<QString, QString> publishedToolTip_;  // title and text as the host last heard of them
    QTimer* iconSignalTimer_ = nullptr;
    bool iconChangePending_ = false;
    RetrySchedule retries_;
    QTimer* retryTimer_ = nullptr;
    QTimer* settleTimer_ = nullptr;  // resets the schedule once a registration has held
    QString label_;
    StatusMenu programMenu_;
    QString iconName_;
    QList<sni::IconPixmap> iconPixmaps_;
};

}  // namespace halvorn
