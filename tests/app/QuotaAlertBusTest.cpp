// Quota alerts as a notification server receives them: the program's notifier on a private
// dbus-daemon, driven by a store on fakes, and a fake server in this process that records every
// Notify call and can send the signals of a click or a close. Last, the controller on its own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

#include "DBusTestSupport.h"
#include "QuotaAlertController.h"
#include "StoreHarness.h"
#include "fake/FakeDesktopNotifier.h"
#include "json/SettingsDocument.h"
#include "model/StatusFigures.h"
#include "xdg/FreedesktopNotifier.h"

namespace halvorn {
namespace {

using testing::waitUntil;

const QString notificationsService = QString::fromLatin1(FreedesktopNotifier::service);
const QString notificationsPath = QString::fromLatin1(FreedesktopNotifier::path);

struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

}  // namespace

// The server side of org.freedesktop.Notifications, as much of it as a client touches.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<NotifyCall> calls;
    uint lastId = 40;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        calls.push_back({appName, replacesId, icon, summary, body, actions, hints, timeout});
        return replacesId != 0 ? replacesId : ++lastId;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

namespace {

class QuotaAlertBusTest : public ::testing::Test {
protected:
    // `environment`: what the bus daemon (and a server it would start on demand) runs with.
    void startBus(const std::map<std::string, std::string>& environment = {}) {
        std::string error;
        ASSERT_TRUE(bus.start(error, environment)) << error;
        static int connections = 0;
        clientName = QStringLiteral("alerts-client-%1").arg(++connections);
        serverName = QStringLiteral("alerts-server-%1").arg(connections);
        clientBus = std::make_unique<QDBusConnection>(bus.connect(clientName));
        ASSERT_TRUE(clientBus->isConnected());
        harness.build();
        auto made = std::make_unique<FreedesktopNotifier>(*clientBus);
        notifier = made.get();
        controller = std::make_unique<QuotaAlertController>(std::move(made));
        controller->attach(*harness.store);
        QObject::connect(controller.get(), &QuotaAlertController::openManagerRequested, [this] { ++consoleRequests; });
    }

    void startServer() {
        serverBus = std::make_unique<QDBusConnection>(bus.connect(serverName));
        ASSERT_TRUE(serverBus->isConnected());
        ASSERT_TRUE(serverBus->registerObject(notificationsPath, &server,
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(serverBus->registerService(notificationsService));
    }

    void TearDown() override {
        controller.reset();
        harness.store.reset();
        if (serverBus) serverBus->unregisterService(notificationsService);
        clientBus.reset();
        serverBus.reset();
        QDBusConnection::disconnectFromBus(clientName);
        QDBusConnection::disconnectFromBus(serverName);
        bus.stop();
    }

    // The quota at `percent` remaining, published as the store publishes every calibration.
    void remaining(int percent) { harness.store->settingsStore().syncRemainingPercentage(percent); }

    // Everything the client sent before this has reached the server, and the server's answers
    // have come back: one connection's messages arrive in order.
    void roundTrip() {
        QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                                           notificationsService, QStringLiteral("GetCapabilities"));
        QDBusPendingCallWatcher watcher(clientBus->asyncCall(call));
        ASSERT_TRUE(waitUntil([&] { return watcher.isFinished(); }));
        QCoreApplication::processEvents();
    }

    QStringList summaries() const {
        QStringList titles;
        for (const NotifyCall& call : server.calls) titles << call.summary;
        return titles;
    }

    testing::PrivateBus bus;
    QString clientName;
    QString serverName;
    std::unique_ptr<QDBusConnection> clientBus;
    std::unique_ptr<QDBusConnection> serverBus;
    FakeNotificationServer server;
    testing::StoreHarness harness;
    FreedesktopNotifier* notifier = nullptr;
    std::unique_ptr<QuotaAlertController> controller;
    int consoleRequests = 0;
};

TEST_F(QuotaAlertBusTest, EachCrossingNotifiesOnceAndReplacesThePreviousAlert) {
    startBus();
    startServer();
    const struct {
        int percent;
        const char* title;  // nullptr: no notification
    } steps[] = {
        {25, nullptr},     {19, "额度低于 20%"}, {15, nullptr},      {9, "额度低于 10%"},
        {0, "额度已用尽"}, {30, nullptr},        {55, "额度已恢复"},
    };
    QStringList expected;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.percent);
        remaining(step.percent);
        if (step.title) expected << QString::fromUtf8(step.title);
        // Every expected alert has arrived, and nothing more was sent.
        ASSERT_TRUE(waitUntil([&] { return server.calls.size() >= expected.size(); }));
        roundTrip();
        ASSERT_EQ(summaries(), expected);
    }

    const NotifyCall& first = server.calls.front();
    EXPECT_EQ(first.appName, "Halvorn");
    EXPECT_EQ(first.icon, "org.halvorn.Halvorn");
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.body, "剩余 19% · 按当前速度 5 小时内不会用尽");
    EXPECT_TRUE(first.actions.contains("default"));
    EXPECT_EQ(first.hints.value("urgency").toInt(), 1);
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "org.halvorn.Halvorn");
    EXPECT_EQ(first.timeout, -1);
    for (qsizetype i = 1; i < server.calls.size(); ++i) {
        EXPECT_EQ(server.calls[i].replacesId, 41u) << "alert " << i << " replaces the one on screen";
    }
    EXPECT_EQ(server.calls[2].hints.value("urgency").toInt(), 2) << "a used-up quota is urgent";
    EXPECT_EQ(server.calls[2].body, "额度会随时间逐步恢复") << "calibrated, no step in the window";

    // Once the user closed it, the next alert is a new notification.
    emit server.NotificationClosed(41, 2);
    roundTrip();
    remaining(19);
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 5; }));
    EXPECT_EQ(server.calls[4].replacesId, 0u);
}

TEST_F(QuotaAlertBusTest, AWobbleAroundAThresholdDoesNotRepeat) {
    startBus();
    startServer();
    for (int percent : {25, 19, 21, 19, 24, 19}) {
        remaining(percent);
        roundTrip();
    }
    EXPECT_EQ(summaries(), QStringList{"额度低于 20%"});
}

TEST_F(QuotaAlertBusTest, TheSwitchOffSendsNothingAndOnAgainStartsAfresh) {
    startBus();
    startServer();
    EXPECT_TRUE(harness.store->settingsStore().quotaAlertsEnabled()) << "on by default";
    harness.store->settingsStore().setQuotaAlertsEnabled(false);
    EXPECT_EQ(harness.userDefaults->values.at(SettingsStore::quotaAlertsKey), false);
    for (int percent : {25, 19, 9, 0, 55}) {
        remaining(percent);
        roundTrip();
    }
    EXPECT_TRUE(server.calls.isEmpty());

    // Turned on at 15 %: like a launch, one alert for the level the quota is at.
    harness.store->settingsStore().setQuotaAlertsEnabled(true);
    remaining(15);
    roundTrip();
    remaining(14);
    roundTrip();
    EXPECT_EQ(summaries(), QStringList{"额度低于 20%"});
}

TEST_F(QuotaAlertBusTest, ClickingOurNotificationOpensTheConsole) {
    startBus();
    startServer();
    remaining(15);
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 1; }));
    roundTrip();
    // Another program's notification and another of its actions are not ours to answer.
    emit server.ActionInvoked(7, QStringLiteral("default"));
    emit server.ActionInvoked(41, QStringLiteral("snooze"));
    emit server.ActionInvoked(41, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return consoleRequests > 0; }));
    roundTrip();
    EXPECT_EQ(consoleRequests, 1);
}

TEST_F(QuotaAlertBusTest, WithoutAServerNothingFailsAndALaterServerIsReached) {
    // No display for a notification daemon the bus might start on demand: there is no server.
    startBus({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    remaining(15);
    remaining(5);
    remaining(0);
    // The calls failed quietly; the store goes on publishing.
    EXPECT_EQ(StatusFigures::remainingPercent(harness.store->snapshot()), 0);
    // Each call is answered with an error; the last one waited for the first and went too.
    ASSERT_TRUE(waitUntil([&] { return notifier->findChildren<QDBusPendingCallWatcher*>().isEmpty(); }));

    startServer();
    remaining(30);
    remaining(19);
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 1; }));
    EXPECT_EQ(server.calls[0].summary, "额度低于 20%");
    EXPECT_EQ(server.calls[0].replacesId, 0u);

    // Without any bus at all, showing is a no-op.
    FreedesktopNotifier unconnected(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("alerts-nowhere")));
    unconnected.show({QStringLiteral("额度低于 20%"), QStringLiteral("剩余 19%"), false});
    QDBusConnection::disconnectFromBus(QStringLiteral("alerts-nowhere"));
}

// Without a bus: the controller's own rules, on the fake notifier.
TEST(QuotaAlertControllerTest, JudgesPublishedSnapshotsOnlyAndAClickAsksForTheConsole) {
    testing::StoreHarness harness;
    QuotaSettings calibrated;
    calibrated.syncedRemainingPercent = 15;
    calibrated.syncTimestamp = harness.now;
    harness.userDefaults->values[std::string(SettingsStore::settingsKey)] = encodeSettingsDocument(calibrated);
    harness.build();
    auto made = std::make_unique<FakeDesktopNotifier>();
    FakeDesktopNotifier& notifier = *made;
    QuotaAlertController controller(std::move(made));
    controller.attach(*harness.store);
    EXPECT_TRUE(notifier.shown.empty()) << "the placeholder before the first scan is not the user's quota";

    harness.refresh();
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0],
              (DesktopNotification{QStringLiteral("额度低于 20%"),
                                   QStringLiteral("剩余 15% · 按当前速度 5 小时内不会用尽"), false}));

    int requests = 0;
    QObject::connect(&controller, &QuotaAlertController::openManagerRequested, [&requests] { ++requests; });
    notifier.click();
    EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace halvorn

#include "QuotaAlertBusTest.moc"
