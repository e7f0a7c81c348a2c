// The tray item against a private dbus-daemon and a fake watcher, read over the bus as a host
// reads it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include "DBusTestSupport.h"
#include "PopoverWindow.h"
#include "StackWatchdog.h"
#include "StatusBarController.h"
#include "StoreHarness.h"
#include "TemporaryDirectory.h"
#include "output/StatusLine.h"
#include "sni/DBusMenuTypes.h"
#include "sni/DevicePixels.h"
#include "sni/StatusNotifierItem.h"
#include "statusimage/CompositeStatusImage.h"

namespace halvorn {
namespace {

using testing::callAndWait;
using testing::getProperty;
using testing::itemInterface;
using testing::itemPath;
using testing::waitUntil;

// Counts a D-Bus signal as the host's connection receives it.
// The desktop portal's settings, as far as the colour scheme goes; its old Read wraps the value
// twice, as Debian 12's portal does.
class FakePortalSettings final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The scheme that Read reports. Tests set it before publish, or change it through change().
    uint colorScheme = 0;
    bool publish(QDBusConnection& bus) {
        // The object is registered first, then the service name, so whoever sees the name appear
        // can call Read at once.
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    void change(uint scheme) {
        colorScheme = scheme;
        // Stores the new value, then emits SettingChanged the way the portal announces a switch.
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QDBusVariant(scheme));
    }
public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        // Any other group or key gets an empty variant.
        if (group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme")) return {};
        // The value is wrapped in a second variant inside the reply's own variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }
signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// record counts argument-free signals. recordTexts is connected through SLOT with two QString
// arguments, to match XAyatanaNewLabel, and keeps only the first.
class SignalCounter final : public QObject {
    Q_OBJECT
public:
    int count = 0;
    QStringList texts;
public slots:
    void record() { ++count; }
    void recordTexts(const QString& first, const QString&) {
        ++count;
        texts << first;
    }
};

QList<sni::IconPixmap> pixmapsOf(const QVariant& value, QString* signature = nullptr) {
    QList<sni::IconPixmap> pixmaps;
    // A value that is not a marshalled argument, such as the invalid QVariant from an error reply,
    // gives an empty list.
    if (!value.canConvert<QDBusArgument>()) return pixmaps;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // The signature is read before extraction, while the argument is still at the start.
    if (signature) *signature = argument.currentSignature();
    argument >> pixmaps;
    return pixmaps;
}

sni::ToolTip toolTipOf(const QVariant& value, QString* signature = nullptr) {
    sni::ToolTip toolTip;
    if (!value.canConvert<QDBusArgument>()) return toolTip;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (signature) *signature = argument.currentSignature();
    argument >> toolTip;
    return toolTip;
}

QList<QSize> sizesOf(const QList<sni::IconPixmap>& pixmaps) {
    QList<QSize> sizes;
    for (const auto& p : pixmaps) sizes << QSize(p.width, p.height);
    return sizes;
}

bool samePixels(QImage a, QImage b) {
    // The device pixel ratio is reset on these copies, and both are converted to one format, so
    // the equality compares pixel values only.
    a.setDevicePixelRatio(1);
    b.setDevicePixelRatio(1);
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

class BusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(bus.start(error)) << error;
        // Static, so every test gets connection names unused before. connectToBus with a name
        // already in use would hand back the old connection.
        static int connections = 0;
        itemName = QStringLiteral("item-%1").arg(++connections);
        hostName = QStringLiteral("host-%1").arg(connections);
        itemBus = std::make_unique<QDBusConnection>(bus.connect(itemName));
        hostBus = std::make_unique<QDBusConnection>(bus.connect(hostName));
        ASSERT_TRUE(itemBus->isConnected() && hostBus->isConnected());
    }
    void TearDown() override {
        // The watcher is stopped first, then both connections are dropped and released by name,
        // and the daemon goes last.
        watcher.stop();
        itemBus.reset();
        hostBus.reset();
        QDBusConnection::disconnectFromBus(itemName);
        QDBusConnection::disconnectFromBus(hostName);
        bus.stop();
    }

    bool startWatcher(const std::string& processName) {
        // The host's connection is the observer, so this returns once the host can see the
        // watcher's name.
        return watcher.start(bus, scratch.path(), processName, *hostBus);
    }
    bool registered(const QString& service) { return testing::itemRegistered(*hostBus, service); }
    QVariant itemProperty(const QString& service, const char* name) {
        return getProperty(*hostBus, service, itemPath, itemInterface, QString::fromLatin1(name));
    }
    // Sends a method call to the item the way a host does, without waiting for it.
    void callItem(const QString& service, const char* method, QVariantList arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, itemPath, itemInterface, QString::fromLatin1(method));
        call.setArguments(arguments);
        hostBus->asyncCall(call);
    }
    // Signals the item sent before now have reached the host's connection once a call to it is
    // answered; they are delivered by the event loop.
    void roundTrip(const QString& service) {
        // Any answered call will do; Id is just a cheap one.
        itemProperty(service, "Id");
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Calls a method of the exported menu as a host does and waits for the reply.
    QDBusMessage callMenu(const QString& service, const char* method, QVariantList arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(StatusNotifierItem::menuPath),
                                                           menuInterface, QString::fromLatin1(method));
        call.setArguments(arguments);
        return callAndWait(*hostBus, call);
    }
    // The menu's layout as GetLayout returns it, children flattened: "id:label" or "id:-" for a
    // separator, disabled entries marked with "(off)", shortcuts appended after " ^".
    QStringList menuLayout(const QString& service, uint* revision = nullptr) {
        // Asks for the root (id 0), all levels below it (-1) and every property (empty list).
        const QDBusMessage reply = callMenu(service, "GetLayout", {0, -1, QStringList()});
        // Any failure becomes the single line "no reply", which then fails the layout comparison
        // visibly.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return {"no reply"};
        if (revision) *revision = reply.arguments()[0].toUInt();
        dbusmenu::LayoutItem root;
        reply.arguments()[1].value<QDBusArgument>() >> root;
        QStringList lines;
        for (const QDBusVariant& child : root.children) {
            dbusmenu::LayoutItem item;
            child.variant().value<QDBusArgument>() >> item;
            QString line = QString::number(item.id) + ":";
            if (item.properties.value("type").toString() == "separator") {
                line += "-";
            } else {
                line += item.properties.value("label").toString();
            }
            // enabled defaults to true when absent, so only entries that say false get "(off)".
            if (!item.properties.value("enabled", true).toBool()) line += "(off)";
            if (item.properties.contains("shortcut")) {
                dbusmenu::Shortcut shortcut;
                item.properties.value("shortcut").value<QDBusArgument>() >> shortcut;
                // Each chord's keys are joined by "+": Control and q give " ^Control+q".
                for (const QStringList& chord : shortcut) line += " ^" + chord.join('+');
            }
            lines << line;
        }
        return lines;
    }
    void clickMenu(const QString& service, int id) {
        // The arguments are the entry id, the event type, an empty data variant and a timestamp of
        // 0.
        callMenu(service, "Event", {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    }

    // What the watcher on the bus counts as registrations, refused ones included; -1 without one.
    int registrationAttempts() {
        const QVariant value = getProperty(*hostBus, testing::watcherService, testing::watcherPath,
                                           testing::watcherService, "RegistrationAttempts");
        // An error reply, as when no watcher runs, gives an invalid value and so -1.
        return value.isValid() ? value.toInt() : -1;
    }
    // Drops the item as a host that failed to take it does.
    void dropItem(const QString& service) {
        QDBusMessage call = QDBusMessage::createMethodCall(testing::watcherService, testing::watcherPath,
                                                           testing::watcherService, QStringLiteral("DropItem"));
        // The entry is built the way the watcher stores it, owner's unique name plus item path;
        // other text would remove nothing.
        call << testing::itemEntry(*hostBus, service);
        ASSERT_EQ(callAndWait(*hostBus, call).type(), QDBusMessage::ReplyMessage);
    }

    inline static const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

    testing::StackWatchdog watchdog;  // first in, last out: it covers the whole test
    testing::TemporaryDirectory scratch;
    testing::PrivateBus bus;
    testing::FakeWatcherProcess watcher;
    QString itemName;
    QString hostName;
    std::unique_ptr<QDBusConnection> itemBus;
    std::unique_ptr<QDBusConnection> hostBus;
};

// A wide composite (69 x 22 points) with a left and a right part, and a square icon, each drawn
// at 1x and 2x.
ScaledPicture widePicture() {
    // At each scale: a red square 22 points wide on the left, and a blue bar from x 30 to 69, 12
    // points high. The 2x image carries ratio 2, so both measure 69 x 22 points.
    ScaledPicture picture;
    for (const int scale : {1, 2}) {
        QImage image(69 * scale, 22 * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(0, 0, 22 * scale, 22 * scale, Qt::red);
        painter.fillRect(30 * scale, 5 * scale, 39 * scale, 12 * scale, Qt::blue);
        painter.end();
        image.setDevicePixelRatio(scale);
        picture << image;
    }
    return picture;
}

ScaledPicture squarePicture() {
    ScaledPicture picture;
    for (const int scale : {1, 2}) {
        QImage image(22 * scale, 22 * scale, QImage::Format_ARGB32_Premultiplied);
        // A different colour at each scale, so a host handed the wrong scale's image fails the
        // pixel check.
        image.fill(scale == 1 ? Qt::darkGreen : Qt::green);
        image.setDevicePixelRatio(scale);
        picture << image;
    }
    return picture;
}

using StatusNotifierItemBusTest = BusFixture;

TEST_F(StatusNotifierItemBusTest, PublishesWhatEachHostShows) {
    const struct {
        const char* host;
        bool wide;
        const char* label;  // XAyatanaLabel as read
        bool figuresInToolTip;
        bool popoverEntry;  // the menu leads with "显示额度面板"
        PanelShade shade;   // with a desktop that prefers the light style
    } cases[] = {
        {"gnome-shell", false, "73%·1.2M C 37% M 69%", false, true, PanelShade::dark},
        {"waybar", true, "", false, false, PanelShade::dark},
        {"xfce4-panel", false, "", true, false, PanelShade::light},
        {"plasmashell", false, "", true, false, PanelShade::light},
    };
    FakePortalSettings portal;
    // Scheme 2 is the portal's light preference, the value the later shade test maps to
    // PanelShade::light.
    portal.colorScheme = 2;
    ASSERT_TRUE(portal.publish(*hostBus));
    const QString text = QStringLiteral("左键查看状态，右键打开快捷菜单");
    const QString figures = QStringLiteral("剩余 73% · 充沛\nCPU 12% · RAM 64%");
    // Entry 2 is a separator, shown as "2:-" in the layouts below.
    const StatusMenu menu{{1, "打开"}, {2, QString(), true}, {3, "退出"}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // A fresh watcher for each host, stopped at the end of the loop body, so each item meets
        // only its own host's process name.
        ASSERT_TRUE(startWatcher(c.host));
        StatusNotifierItem item(*itemBus);
        std::vector<bool> shown;
        QObject::connect(&item, &StatusNotifierItem::shownChanged, [&](bool v) { shown.push_back(v); });
        item.setPictures(widePicture(), squarePicture());
        item.setToolTip({QStringLiteral("Halvorn"), text, figures});
        item.setLabel(QStringLiteral("73%·1.2M C 37% M 69%"));
        item.setMenu(menu);
        ASSERT_TRUE(waitUntil([&] { return registered(item.serviceName()); })) << "the item registers";
        ASSERT_TRUE(waitUntil([&] { return item.isShown(); }));
        // Exactly one shownChanged, true, with no false before it, because the watcher was already
        // running.
        EXPECT_EQ(shown, std::vector<bool>{true});
        EXPECT_EQ(item.hostProcessName(), QString::fromLatin1(c.host));
        EXPECT_EQ(item.showsWidePicture(), c.wide);
        EXPECT_TRUE(waitUntil([&] { return item.panelShade() == c.shade; })) << static_cast<int>(item.panelShade());

        QString signature;
        const auto pixmaps = pixmapsOf(itemProperty(item.serviceName(), "IconPixmap"), &signature);
        EXPECT_EQ(signature, "a(iiay)");
        EXPECT_EQ(itemProperty(item.serviceName(), "IconName").toString(), "") << "no path: GNOME shows a placeholder";
        EXPECT_EQ(itemProperty(item.serviceName(), "XAyatanaLabel").toString(), QString::fromUtf8(c.label));
        EXPECT_EQ(itemProperty(item.serviceName(), "Menu").value<QDBusObjectPath>().path(), "/MenuBar");
        EXPECT_EQ(itemProperty(item.serviceName(), "ItemIsMenu").toBool(), false);
        // Hosts read everything at once when they take the item.
        QDBusMessage getAll = QDBusMessage::createMethodCall(
            item.serviceName(), itemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        getAll << itemInterface;
        const QDBusMessage all = callAndWait(*hostBus, getAll);
        ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
        // GetAll answers with one dictionary of property names to values.
        const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().value(0));
        for (const char* name : {"Id", "Menu", "IconPixmap", "ToolTip", "Status", "XAyatanaLabel"}) {
            EXPECT_TRUE(properties.contains(QString::fromLatin1(name))) << name;
        }
        const sni::ToolTip toolTip = toolTipOf(itemProperty(item.serviceName(), "ToolTip"), &signature);
        EXPECT_EQ(signature, "(sa(iiay)ss)");
        EXPECT_EQ(toolTip.title, "Halvorn");
        EXPECT_TRUE(toolTip.description.startsWith(text));
        EXPECT_FALSE(toolTip.description.contains("Halvorn")) << "the host shows the title above it";
        EXPECT_EQ(toolTip.description.contains(figures), c.figuresInToolTip);

        ASSERT_EQ(pixmaps.size(), 2);
        if (c.wide) {
            // The wide picture is sent unpadded: 69 x 22 at 1x and 138 x 44 at 2x.
            EXPECT_EQ(sizesOf(pixmaps), (QList<QSize>{{69, 22}, {138, 44}})) << "unpadded, both scales";
            EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[0]), widePicture()[0])) << "each scale as drawn";
            EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[1]), widePicture()[1]));
        } else {
            // The square picture at 22 x 22 and 44 x 44.
            EXPECT_EQ(sizesOf(pixmaps), (QList<QSize>{{22, 22}, {44, 44}}));
            EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[0]), squarePicture()[0]));
            EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[1]), squarePicture()[1]));
        }
        const QStringList plain{"1:打开", "2:-", "3:退出"};
        EXPECT_EQ(menuLayout(item.serviceName()),
                  c.popoverEntry ? (QStringList{"1000:显示额度面板", "1001:-"} + plain) : plain);
        watcher.stop();
    }
}

TEST_F(StatusNotifierItemBusTest, GnomeIsToldOfEveryNewLabel) {
    ASSERT_TRUE(startWatcher("gnome-shell"));
    StatusNotifierItem item(*itemBus);
    item.setLabel("73%");
    ASSERT_TRUE(waitUntil([&] { return item.isShown(); }));
    SignalCounter labels;
    ASSERT_TRUE(hostBus->connect(item.serviceName(), itemPath, itemInterface, QStringLiteral("XAyatanaNewLabel"),
                                 &labels, SLOT(recordTexts(QString, QString))));
    // Lets anything already in flight arrive before the labels change, so only the changes below
    // are counted.
    roundTrip(item.serviceName());
    item.setLabel("72%");
    // Setting the same label twice must not send a second signal. The empty label is a change and
    // must send one.
    item.setLabel("72%");
    item.setLabel("");
    EXPECT_TRUE(waitUntil([&] { return labels.count >= 2; }));
    // A wrongly repeated third signal would have arrived by the end of this round trip.
    roundTrip(item.serviceName());
    EXPECT_EQ(labels.texts, (QStringList{"72%", ""})) << "once per change";
}

// Where the host keeps no bar colour of its own, the bar follows the desktop's colour scheme as it
// changes; with no preference (or no portal) the palette decides.
TEST_F(StatusNotifierItemBusTest, BarShadeFollowsTheDesktopsColourScheme) {
    ASSERT_TRUE(startWatcher("xfce4-panel"));
    {
        // No portal exists yet in this scope, and the item is destroyed at its closing brace,
        // before one is published.
        StatusNotifierItem item(*itemBus);
        ASSERT_TRUE(waitUntil([&] { return item.isShown(); }));
        EXPECT_EQ(item.panelShade(), PanelShade::unknown) << "no portal";
    }
    FakePortalSettings portal;
    // Scheme 1 is the dark preference.
    portal.colorScheme = 1;
    ASSERT_TRUE(portal.publish(*hostBus));
    StatusNotifierItem item(*itemBus);
    int changes = 0;
    QObject::connect(&item, &StatusItem::hostChanged, [&] { ++changes; });
    ASSERT_TRUE(waitUntil([&] { return item.isShown() && item.panelShade() == PanelShade::dark; }));
    for (const auto& [scheme, shade] :
         {std::pair{2u, PanelShade::light}, {0u, PanelShade::unknown}, {1u, PanelShade::dark}}) {
        const int before = changes;
        portal.change(scheme);
        EXPECT_TRUE(waitUntil([&] { return item.panelShade() == shade && changes > before; })) << scheme;
    }
}

TEST_F(StatusNotifierItemBusTest, RegistersAgainWhenAWatcherAppearsOrRestarts) {
    StatusNotifierItem item(*itemBus);
    std::vector<bool> shown;
    QObject::connect(&item, &StatusNotifierItem::shownChanged, [&](bool v) { shown.push_back(v); });
    item.setPictures(widePicture(), squarePicture());
    // With no watcher on the bus, the item's first shownChanged is false.
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; })) << "the first answer: no watcher";
    EXPECT_FALSE(shown[0]);

    ASSERT_TRUE(startWatcher("xfce4-panel"));
    EXPECT_TRUE(waitUntil([&] { return registered(item.serviceName()); })) << "a watcher that appears later";
    EXPECT_TRUE(waitUntil([&] { return item.isShown(); }));
    // xfce4-panel takes the square picture.
    EXPECT_FALSE(item.showsWidePicture());

    SignalCounter newIcon;
    ASSERT_TRUE(hostBus->connect(item.serviceName(), itemPath, itemInterface, QStringLiteral("NewIcon"), &newIcon,
                                 SLOT(record())));
    // The item sees the watcher's going as its host leaving, and hides.
    watcher.stop();
    ASSERT_TRUE(waitUntil([&] { return !item.isShown(); }));

    // The host restarts, now as one that draws the wide picture.
    ASSERT_TRUE(startWatcher("waybar"));
    EXPECT_TRUE(waitUntil([&] { return registered(item.serviceName()); })) << "registered with the new watcher";
    EXPECT_TRUE(waitUntil([&] { return newIcon.count > 0; })) << "the host is told to fetch the other picture";
    // After the new host, IconPixmap holds the wide picture at both scales.
    EXPECT_EQ(sizesOf(pixmapsOf(itemProperty(item.serviceName(), "IconPixmap"))), (QList<QSize>{{69, 22}, {138, 44}}));
}

// A host that fails while taking the item drops it; the item registers again each time, waiting
// twice as long as before while the host keeps dropping it soon after taking it, and never gives
// up. A busy machine only makes the waits longer; Qt's coarse timers may fire 5% early.
TEST_F(StatusNotifierItemBusTest, RegistersAgainWhenTheHostDropsIt) {
    using namespace std::chrono;
    ASSERT_TRUE(startWatcher("gnome-shell"));
    constexpr milliseconds first(100);
    // The last argument is the first retry interval, 100 ms.
    StatusNotifierItem item(*itemBus, nullptr, first);
    ASSERT_TRUE(waitUntil([&] { return registered(item.serviceName()) && item.isShown(); }));
    milliseconds interval = first;
    // The interval doubles after each drop: 100, 200, 400, 800 and 1600 ms.
    for (int drop = 1; drop <= 5; ++drop, interval *= 2) {
        SCOPED_TRACE(drop);
        const auto dropped = steady_clock::now();
        dropItem(item.serviceName());
        ASSERT_TRUE(waitUntil([&] { return registered(item.serviceName()); })) << "registered again";
        // Nine tenths of the interval allows for early timers: the 100 ms step must take at least
        // 90 ms.
        EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - dropped).count(), interval.count() * 9 / 10)
            << "not before its interval";
    }
    // The first registration plus one for each of the five drops gives 6.
    EXPECT_EQ(registrationAttempts(), 6) << "once per drop, not more";
}

// Plasma's watcher owns its name before its session daemon has put its object up, and refuses
// the registration until then.
TEST_F(StatusNotifierItemBusTest, ARefusedRegistrationIsTriedAgainAfterAGrowingWait) {
    using namespace std::chrono;
    // true: a host is reported registered. 2: the first two registrations are refused.
    ASSERT_TRUE(watcher.start(bus, scratch.path(), "plasmashell", *hostBus, true, 2));
    const auto started = steady_clock::now();
    StatusNotifierItem item(*itemBus, nullptr, milliseconds(100));
    std::vector<bool> shown;
    QObject::connect(&item, &StatusNotifierItem::shownChanged, [&](bool v) { shown.push_back(v); });
    ASSERT_TRUE(waitUntil([&] { return registered(item.serviceName()) && item.isShown(); }));
    // At least 270 ms, nine tenths of the 300 ms the two waits add up to.
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - started).count(), (100 + 200) * 9 / 10)
        << "two refusals: waits of 100 and 200 ms";
    // Two refused attempts, then the third succeeds.
    EXPECT_EQ(registrationAttempts(), 3);
    EXPECT_EQ(shown, (std::vector<bool>{false, true})) << "the fallback shows it meanwhile";
}

// With a wait far longer than the test, only the watcher's own news can bring the item back.
TEST_F(StatusNotifierItemBusTest, RegistersAtOnceWhenAHostRegistersOrTheWatcherChangesHands) {
    // Ten minutes, far longer than the test runs, so a timer retry cannot explain what follows.
    constexpr std::chrono::minutes never(10);
    {
        SCOPED_TRACE("no host, then a host");
        // false: the watcher reports no host until one registers.
        ASSERT_TRUE(watcher.start(bus, scratch.path(), "xfce4-panel", *hostBus, false));
        StatusNotifierItem item(*itemBus, nullptr, never);
        std::vector<bool> shown;
        QObject::connect(&item, &StatusNotifierItem::shownChanged, [&](bool v) { shown.push_back(v); });
        // The item registers but stays hidden, so shown holds a single false.
        ASSERT_TRUE(waitUntil([&] { return registered(item.serviceName()) && shown.size() == 1; }));
        EXPECT_EQ(registrationAttempts(), 1);
        QDBusMessage host =
            QDBusMessage::createMethodCall(testing::watcherService, testing::watcherPath, testing::watcherService,
                                           QStringLiteral("RegisterStatusNotifierHost"));
        host << QStringLiteral("org.kde.StatusNotifierHost-1");
        ASSERT_EQ(callAndWait(*hostBus, host).type(), QDBusMessage::ReplyMessage);
        // A host's registration must make the item register a second time at once and show.
        EXPECT_TRUE(waitUntil([&] { return item.isShown() && registrationAttempts() == 2; }));
        EXPECT_EQ(shown, (std::vector<bool>{false, true}));
        watcher.stop();
    }
    {
        SCOPED_TRACE("a refusing watcher, then a new one");
        // 1000 refusals: this watcher accepts nothing within the test.
        ASSERT_TRUE(watcher.start(bus, scratch.path(), "plasmashell", *hostBus, true, 1000));
        StatusNotifierItem item(*itemBus, nullptr, never);
        // After the first refusal, the next try is ten minutes away.
        ASSERT_TRUE(waitUntil([&] { return registrationAttempts() == 1; }));
        watcher.stop();
        // A new watcher taking the name must bring an immediate registration.
        ASSERT_TRUE(startWatcher("plasmashell"));
        EXPECT_TRUE(waitUntil([&] { return registered(item.serviceName()) && item.isShown(); }));
    }
}

TEST_F(StatusNotifierItemBusTest, AWatcherWithoutAHostLeavesTheItemHidden) {
    ASSERT_TRUE(watcher.start(bus, scratch.path(), "xfce4-panel", *hostBus, false));
    StatusNotifierItem item(*itemBus);
    std::vector<bool> shown;
    QObject::connect(&item, &StatusNotifierItem::shownChanged, [&](bool v) { shown.push_back(v); });
    ASSERT_TRUE(waitUntil([&] { return registered(item.serviceName()); }));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    EXPECT_FALSE(shown[0]) << "the fallback takes over";
    EXPECT_FALSE(item.isShown());
}

TEST_F(StatusNotifierItemBusTest, TheExportedMenuAnswersAsTheInterfaceSays) {
    ASSERT_TRUE(startWatcher("xfce4-panel"));
    StatusNotifierItem item(*itemBus);
    // Entry 3 is disabled, as "(off)" in the layout below shows.
    item.setMenu({{1, "Save_As"}, {2, QString(), true}, {3, "Gone", false, false}});
    ASSERT_TRUE(waitUntil([&] { return item.isShown(); }));
    const QString service = item.serviceName();

    // In dbusmenu labels an underscore marks a mnemonic, so a literal one is sent doubled.
    EXPECT_EQ(menuLayout(service), (QStringList{"1:Save__As", "2:-", "3:Gone(off)"})) << "a literal _ doubled";
    QDBusMessage reply = callMenu(service, "GetProperty", {1, QStringLiteral("label")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(), "Save__As");
    // An unknown id is an error for single-item calls.
    EXPECT_EQ(callMenu(service, "GetProperty", {42, QStringLiteral("label")}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(callMenu(service, "GetLayout", {42, -1, QStringList()}).type(), QDBusMessage::ErrorMessage);

    reply = callMenu(service, "GetGroupProperties", {QVariant::fromValue(QList<int>{1, 42}), QStringList{"enabled"}});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    dbusmenu::ItemPropertiesList group;
    reply.arguments().value(0).value<QDBusArgument>() >> group;
    ASSERT_EQ(group.size(), 1) << "unknown ids are left out";
    EXPECT_EQ(group[0].id, 1);
    EXPECT_EQ(group[0].properties.keys(), QStringList{"enabled"});

    std::vector<int> chosen;
    QObject::connect(&item, &StatusItem::menuEntryChosen, [&](int id) { chosen.push_back(id); });
    // A click on 1 chooses it. A click on disabled 3 and a hover on 1 choose nothing, and 42 is
    // unknown.
    dbusmenu::EventList events{{1, "clicked", QDBusVariant(QString()), 0},
                               {3, "clicked", QDBusVariant(QString()), 0},
                               {42, "clicked", QDBusVariant(QString()), 0},
                               {1, "hovered", QDBusVariant(QString()), 0}};
    reply = callMenu(service, "EventGroup", {QVariant::fromValue(events)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    // EventGroup's reply lists the ids it did not find: only 42.
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{42});
    EXPECT_TRUE(waitUntil([&] { return chosen.size() == 1; }));
    // Lets any extra emission arrive before the final check.
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<int>{1}) << "a disabled entry and a hover choose nothing";

    reply = callMenu(service, "AboutToShow", {0});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    // false: nothing in the menu needs updating before it is shown.
    EXPECT_FALSE(reply.arguments().value(0).toBool());
    EXPECT_EQ(getProperty(*hostBus, service, "/MenuBar", menuInterface, "Version").toUInt(), 3u);
}

TEST(DevicePixelsTest, HostCoordinatesMapToTheLogicalPointOfTheirScreen) {
    // A 2x screen of 1920 x 1080 logical pixels and a 1x one to its right.
    const QList<ScreenScale> screens{{QRect(0, 0, 1920, 1080), 2}, {QRect(3840, 0, 1280, 1024), 1}};
    const struct {
        QPoint device;
        QPoint logical;
    } cases[] = {
        {{0, 0}, {0, 0}},
        {{1000, 60}, {500, 30}},
        {{3839, 2159}, {1919, 1079}},
        {{3900, 50}, {3900, 50}},      // on the 1x screen
        {{9000, 9000}, {9000, 9000}},  // on no screen: as given
    };
    for (const auto& c : cases) EXPECT_EQ(logicalFromDevicePixels(c.device, screens), c.logical) << c.device.x();
}

// The controller with the real item on the private bus and a store on fakes.
class StatusItemOnBusTest : public BusFixture, protected testing::StoreHarness {
protected:
    void start(const std::string& host) {
        ASSERT_TRUE(startWatcher(host));

        // 0.12 is the CPU share the composite test later raises to 0.13.
        metrics = SystemMetrics::make(now, 0.12, 64, 100);
        workspace->applications = {app(501), app(733)};
        workspace->frontmost = 501;
        build();

        // The controller makes its item through this factory, on the item's connection.
        controller =
            std::make_unique<StatusBarController>([this] { return std::make_unique<StatusNotifierItem>(*itemBus); });
        controller->attach(*store);
        // Every change of the store's render state syncs the controller, so the item follows the
        // store.
        store->onRenderStateChanged = [this] { controller->sync(); };
        // The factory above makes only StatusNotifierItem, so the downcast holds.
        item = static_cast<StatusNotifierItem*>(controller->statusItem());
        service = item->serviceName();
        ASSERT_TRUE(waitUntil([&] { return registered(service) && item->isShown(); }));
    }
    void TearDown() override {
        // The controller, and with it the item, goes before the store it is attached to;
        // BusFixture then stops the watcher and the bus.
        controller.reset();
        store.reset();
        BusFixture::TearDown();
    }

    static RunningApplication app(int32_t pid) {
        RunningApplication a;
        a.processIdentifier = pid;
        a.bundleIdentifier = "app" + std::to_string(pid);
        a.localizedName = "App " + std::to_string(pid);
        // A plain white 8 x 8 icon for each running application.
        a.icon = QImage(8, 8, QImage::Format_ARGB32);
        a.icon.fill(Qt::white);
        return a;
    }
    std::unique_ptr<StatusBarController> controller;
    StatusNotifierItem* item = nullptr;
    QString service;
};

TEST_F(StatusItemOnBusTest, WaybarGetsTheCompositeWithLightTextsAndNewIconOnlyOnChange) {
    start("waybar");
    refresh();
    const StatusImageInputs inputs =
        StatusImageInputs::from(store->settings(), DisplayFigures::of(store->snapshot(), store->systemMetrics()),
                                store->applications().visibleBarApps());
    // The 2x composite is the one the host gets for high-density screens.
    const QImage composite = renderCompositeStatusImage(inputs, controller->panelPalette(), 2);
    // Drawn at 1x, not shrunk from 2x: text keeps its crisp edges on an unscaled screen.
    const QImage direct = renderCompositeStatusImage(inputs, controller->panelPalette(), 1);
    EXPECT_EQ(controller->panelPalette().color(QPalette::WindowText), QColor(0xf2, 0xf2, 0xf2)) << "light on its bar";
    // A width over twice the height marks the wide picture.
    ASSERT_GT(composite.width(), 2 * composite.height()) << "the default picture is wide";
    const auto pixmaps = pixmapsOf(itemProperty(service, "IconPixmap"));
    // The 1x pixmap is half the size of the 2x one.
    EXPECT_EQ(sizesOf(pixmaps), (QList<QSize>{composite.size() / 2, composite.size()}));
    ASSERT_EQ(pixmaps.size(), 2);
    EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[0]), direct));
    QImage full = composite;
    full.setDevicePixelRatio(1);
    EXPECT_FALSE(samePixels(direct, full.scaled(direct.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
        << "a direct 1x drawing differs from the 2x one scaled down";
    EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[1]), composite));

    SignalCounter newIcon;
    ASSERT_TRUE(
        hostBus->connect(service, itemPath, itemInterface, QStringLiteral("NewIcon"), &newIcon, SLOT(record())));
    roundTrip(service);
    // Zeroed after the round trip, so NewIcon signals sent before now are not counted.
    newIcon.count = 0;

    // Repeated syncs and a refresh with unchanged data must not send NewIcon.
    controller->sync();
    controller->sync();
    refresh();
    roundTrip(service);
    EXPECT_EQ(newIcon.count, 0) << "nothing visible changed";

    workspace->applications[0].icon = QImage(4, 4, QImage::Format_ARGB32);
    store->applications().refreshRunningApps();
    roundTrip(service);
    EXPECT_EQ(newIcon.count, 0) << "an application's icon alone";

    // Raising CPU from 0.12 to 0.13 changes the drawn figures, so exactly one NewIcon follows.
    metrics = SystemMetrics::make(Instant{780000003}, 0.13, 64, 100);
    refresh();
    EXPECT_TRUE(waitUntil([&] { return newIcon.count == 1; })) << "CPU up by one percent";
    roundTrip(service);
    EXPECT_EQ(newIcon.count, 1);

    // Choosing a panel text colour redraws the picture: a second NewIcon.
    store->settingsStore().setPanelTextColor(PanelTextColor::dark);
    EXPECT_TRUE(waitUntil([&] { return newIcon.count == 2; })) << "the text colour choice redraws";
}

TEST_F(StatusItemOnBusTest, TheHostsMenuRunsTheActionsAndLearnsTheNewTitle) {
    start("xfce4-panel");
    EXPECT_EQ(menuLayout(service), (QStringList{"1:打开 Halvorn 控制台…", "2:显示桌面悬浮胶囊", "3:-",
                                                "4:停用状态栏并恢复原状", "5:退出 Halvorn ^Control+q"}));

    SignalCounter updated;
    ASSERT_TRUE(hostBus->connect(service, "/MenuBar", menuInterface, QStringLiteral("ItemsPropertiesUpdated"), &updated,
                                 SLOT(record())));
    // Lets earlier menu signals arrive before counting begins.
    roundTrip(service);

    // The capsule toggle turns on showFloatingHUD, retitles its entry, and sends
    // ItemsPropertiesUpdated once.
    clickMenu(service, StatusBarController::toggleCapsuleEntry);
    EXPECT_TRUE(waitUntil([&] { return store->settings().showFloatingHUD; })) << "the capsule item";
    EXPECT_TRUE(waitUntil([&] { return updated.count == 1; })) << "the title change reaches the host";
    EXPECT_EQ(menuLayout(service).value(1), "2:隐藏桌面悬浮胶囊");

    bool opened = false;
    QObject::connect(controller.get(), &StatusBarController::openManagerRequested, [&] { opened = true; });
    clickMenu(service, StatusBarController::openManagerEntry);
    EXPECT_TRUE(waitUntil([&] { return opened; })) << "the console item";

    std::vector<int> chosen;
    QObject::connect(item, &StatusItem::menuEntryChosen, [&](int id) { chosen.push_back(id); });
    clickMenu(service, StatusBarController::quitEntry);
    EXPECT_TRUE(waitUntil([&] { return chosen == std::vector<int>{StatusBarController::quitEntry}; }))
        << "the quit item reaches the controller";

    clickMenu(service, StatusBarController::disableEntry);
    // The disable entry removes the status item and switches the bar setting off.
    EXPECT_TRUE(waitUntil([&] { return !controller->statusItem(); })) << "the disable item";
    EXPECT_FALSE(store->settings().isStatusBarEnabled);
}

TEST_F(StatusItemOnBusTest, GnomeGetsTheLabelAndAMenuEntryForThePopover) {
    start("gnome-shell");
    refresh();
    // The label must match StatusLine::text for the same figures and settings.
    EXPECT_EQ(itemProperty(service, "XAyatanaLabel").toString(),
              QString::fromStdString(
                  StatusLine::text(DisplayFigures::of(store->snapshot(), store->systemMetrics()), store->settings())))
        << "the `--status` line";
    EXPECT_FALSE(itemProperty(service, "XAyatanaLabel").toString().isEmpty());
    const auto pixmaps = pixmapsOf(itemProperty(service, "IconPixmap"));
    ASSERT_EQ(pixmaps.size(), 2);
    EXPECT_EQ(pixmaps[1].width, pixmaps[1].height) << "the square picture";

    QuotaSettings settings = store->settings();
    settings.showQuotaInBar = false;
    settings.showResourcesInBar = false;
    // With both the quota and the resources off, the label becomes empty.
    store->settingsStore().setSettings(settings);
    EXPECT_TRUE(waitUntil([&] { return itemProperty(service, "XAyatanaLabel").toString().isEmpty(); }));

    // The first three lines: the popover entry, its separator, then the controller's first entry.
    EXPECT_EQ(menuLayout(service).mid(0, 3), (QStringList{"1000:显示额度面板", "1001:-", "1:打开 Halvorn 控制台…"}));
    clickMenu(service, StatusNotifierItem::popoverEntryId);
    // Clicking the popover entry opens the popover.
    EXPECT_TRUE(waitUntil([&] { return controller->popover() && controller->popover()->isVisible(); }));
}

// The host draws the tooltip's title above its text: the text does not name the program again,
// and for a square cell it carries the figures as `--status` words them.
TEST_F(StatusItemOnBusTest, TheTooltipNamesTheProgramOnceAndCarriesTheStatusFigures) {
    start("xfce4-panel");
    refresh();
    const sni::ToolTip tip = toolTipOf(itemProperty(service, "ToolTip"));
    EXPECT_EQ(tip.title, "Halvorn");
    // The description is the fixed hint line, a newline, then StatusLine::tooltip's text.
    EXPECT_EQ(
        tip.description,
        QStringLiteral("左键查看状态，右键打开快捷菜单\n") +
            QString::fromStdString(StatusLine::tooltip(DisplayFigures::of(store->snapshot(), store->systemMetrics()))));
}

TEST_F(StatusItemOnBusTest, ActivateTogglesThePopoverAndContextMenuOpensTheMenu) {
    start("xfce4-panel");
    // A right click at (200, 30) opens the controller's context menu, not the popover.
    callItem(service, "ContextMenu", {200, 30});
    ASSERT_TRUE(waitUntil([&] { return controller->contextMenu() && controller->contextMenu()->isVisible(); }));
    EXPECT_EQ(controller->contextMenu()->objectName(), "HalvornStatusMenu");
    EXPECT_FALSE(controller->popover() && controller->popover()->isVisible()) << "a right click never opens it";
    controller->contextMenu()->close();

    callItem(service, "Activate", {200, 30});
    ASSERT_TRUE(waitUntil([&] { return controller->popover() && controller->popover()->isVisible(); }));
    // The popover opens at 352 x 488.
    EXPECT_EQ(controller->popover()->size(), QSize(352, 488));
    callItem(service, "Activate", {200, 30});
    // A second Activate closes the popover it opened.
    EXPECT_TRUE(waitUntil([&] { return !controller->popover()->isVisible(); })) << "a second click closes it";
}

// Runs with QT_SCALE_FACTOR=2 in its own ctest entry: hosts pass device pixels.
TEST_F(StatusItemOnBusTest, DISABLED_ActivateAtDevicePixelsPlacesThePopoverInLogicalOnes) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen && screen->devicePixelRatio() == 2) << "run with QT_SCALE_FACTOR=2";
    start("xfce4-panel");
    const QRect logical = screen->geometry();
    // The middle of the top edge, in device pixels.
    const QPoint device(logical.width(), 20);
    callItem(service, "Activate", {device.x(), device.y()});
    ASSERT_TRUE(waitUntil([&] { return controller->popover() && controller->popover()->isVisible(); }));
    // The expected spot is where PopoverWindow places it for the logical point (width / 2, 10).
    const QPoint expected = PopoverWindow::placement(QPoint(logical.width() / 2, 10), controller->popover()->size(),
                                                     screen->availableGeometry());
    EXPECT_EQ(controller->popover()->pos(), expected);
}

}  // namespace
}  // namespace halvorn

#include "StatusNotifierItemBusTest.moc"
