// The tray item against a private dbus-daemon and a fake watcher, read over the bus as a host
// reads it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>

#include "DBusTestSupport.h"
#include "PopoverWindow.h"
#include "StatusBarController.h"
#include "StoreHarness.h"
#include "TemporaryDirectory.h"
#include "sni/StatusNotifierItem.h"
#include "statusimage/CompositeStatusImage.h"

namespace halvorn {
namespace {

using testing::getProperty;
using testing::itemInterface;
using testing::itemPath;
using testing::waitUntil;

// Counts a D-Bus signal as the host's connection receives it.
class SignalCounter final : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    void record() { ++count; }
};

QList<sni::IconPixmap> pixmapsOf(const QVariant& value, QString* signature = nullptr) {
    QList<sni::IconPixmap> pixmaps;
    if (!value.canConvert<QDBusArgument>()) return pixmaps;
    const QDBusArgument argument = value.value<QDBusArgument>();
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
    a.setDevicePixelRatio(1);
    b.setDevicePixelRatio(1);
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

class BusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(bus.start(error)) << error;
        static int connections = 0;
        itemName = QStringLiteral("item-%1").arg(++connections);
        hostName = QStringLiteral("host-%1").arg(connections);
        itemBus = std::make_unique<QDBusConnection>(bus.connect(itemName));
        hostBus = std::make_unique<QDBusConnection>(bus.connect(hostName));
        ASSERT_TRUE(itemBus->isConnected() && hostBus->isConnected());
    }
    void TearDown() override {
        watcher.stop();
        itemBus.reset();
        hostBus.reset();
        QDBusConnection::disconnectFromBus(itemName);
        QDBusConnection::disconnectFromBus(hostName);
        bus.stop();
    }

    bool startWatcher(const std::string& processName) {
        return watcher.start(bus, scratch.path(), processName, *hostBus);
    }
    bool registered(const QString& service) { return testing::registeredItems(*hostBus).contains(service); }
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
        itemProperty(service, "Id");
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QString pictureFolder() const { return QString::fromStdString((scratch.path() / "pictures").string()); }

    testing::TemporaryDirectory scratch;
    testing::PrivateBus bus;
    testing::FakeWatcherProcess watcher;
    QString itemName;
    QString hostName;
    std::unique_ptr<QDBusConnection> itemBus;
    std::unique_ptr<QDBusConnection> hostBus;
};

// A wide composite (69 x 22 points at 2x) with a left and a right part, and a square icon.
QImage widePicture() {
    QImage image(138, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, 44, 44, Qt::red);
    painter.fillRect(60, 10, 78, 24, Qt::blue);
    painter.end();
    image.setDevicePixelRatio(2);
    return image;
}

QImage squarePicture() {
    QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    image.setDevicePixelRatio(2);
    return image;
}

using StatusNotifierItemBusTest = BusFixture;

TEST_F(StatusNotifierItemBusTest, RegistersAndPublishesThePictureItsHostDraws) {
    const struct {
        const char* host;
        bool wide;
    } cases[] = {{"gnome-shell", true}, {"waybar", true}, {"xfce4-panel", false}, {"plasmashell", false}};
    const QString text = QStringLiteral("Halvorn · 左键查看状态，右键打开快捷菜单");
    const QString figures = QStringLiteral("73% · 950 · CPU 12% · 内存 64%");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        ASSERT_TRUE(startWatcher(c.host));
        StatusNotifierItem item(*itemBus, pictureFolder());
        item.setPictures(widePicture(), squarePicture());
        item.setToolTip(text, figures);
        ASSERT_TRUE(waitUntil([&] { return registered(item.serviceName()); })) << "the item registers";
        EXPECT_EQ(item.hostProcessName(), QString::fromLatin1(c.host));
        EXPECT_EQ(item.showsWidePicture(), c.wide);

        QString signature;
        const auto pixmaps = pixmapsOf(itemProperty(item.serviceName(), "IconPixmap"), &signature);
        EXPECT_EQ(signature, "a(iiay)");
        const QString iconName = itemProperty(item.serviceName(), "IconName").toString();
        const sni::ToolTip toolTip = toolTipOf(itemProperty(item.serviceName(), "ToolTip"), &signature);
        EXPECT_EQ(signature, "(sa(iiay)ss)");
        EXPECT_EQ(toolTip.title, "Halvorn");
        EXPECT_TRUE(toolTip.description.startsWith(text));

        if (c.wide) {
            EXPECT_EQ(sizesOf(pixmaps), (QList<QSize>{{69, 22}, {138, 44}})) << "unpadded, both scales";
            ASSERT_EQ(pixmaps.size(), 2);
            EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[1]), widePicture()));
            ASSERT_TRUE(QFileInfo(iconName).isAbsolute()) << iconName.toStdString();
            const QImage published(iconName);
            ASSERT_FALSE(published.isNull()) << "a readable PNG at " << iconName.toStdString();
            EXPECT_TRUE(samePixels(published, widePicture()));
            EXPECT_FALSE(toolTip.description.contains(figures)) << "the picture shows the figures";
        } else {
            EXPECT_EQ(sizesOf(pixmaps), (QList<QSize>{{22, 22}, {44, 44}}));
            ASSERT_EQ(pixmaps.size(), 2);
            EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[1]), squarePicture()));
            EXPECT_TRUE(iconName.isEmpty()) << "a host would prefer the wide file";
            EXPECT_TRUE(toolTip.description.contains(figures)) << "only the tooltip can carry them";
        }
        watcher.stop();
    }
}

TEST_F(StatusNotifierItemBusTest, RegistersAgainWhenAWatcherAppearsOrRestarts) {
    StatusNotifierItem item(*itemBus, pictureFolder());
    item.setPictures(widePicture(), squarePicture());
    EXPECT_FALSE(item.hasWatcher()) << "no tray host yet is a quiet state";

    ASSERT_TRUE(startWatcher("xfce4-panel"));
    EXPECT_TRUE(waitUntil([&] { return registered(item.serviceName()); })) << "a watcher that appears later";
    EXPECT_FALSE(item.showsWidePicture());

    SignalCounter newIcon;
    ASSERT_TRUE(hostBus->connect(item.serviceName(), itemPath, itemInterface, QStringLiteral("NewIcon"), &newIcon,
                                 SLOT(record())));
    watcher.stop();
    ASSERT_TRUE(waitUntil([&] { return !item.hasWatcher(); }));

    // The host restarts, now as one that draws the wide picture.
    ASSERT_TRUE(startWatcher("gnome-shell"));
    EXPECT_TRUE(waitUntil([&] { return registered(item.serviceName()); })) << "registered with the new watcher";
    EXPECT_TRUE(waitUntil([&] { return newIcon.count > 0; })) << "the host is told to fetch the other picture";
    EXPECT_EQ(sizesOf(pixmapsOf(itemProperty(item.serviceName(), "IconPixmap"))), (QList<QSize>{{69, 22}, {138, 44}}));
}

// The controller with the real item on the private bus and a store on fakes.
class StatusItemOnBusTest : public BusFixture, protected testing::StoreHarness {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(startWatcher("gnome-shell"));

        metrics = SystemMetrics::make(now, 0.12, 64, 100);
        workspace->applications = {app(501), app(733)};
        workspace->frontmost = 501;
        build();

        controller = std::make_unique<StatusBarController>(
            [this] { return std::make_unique<StatusNotifierItem>(*itemBus, pictureFolder()); });
        controller->attach(*store);
        store->onRenderStateChanged = [this] { controller->sync(); };
        service = static_cast<StatusNotifierItem*>(controller->statusItem())->serviceName();
        ASSERT_TRUE(waitUntil([&] { return registered(service); }));
    }
    void TearDown() override {
        controller.reset();
        store.reset();
        BusFixture::TearDown();
    }

    static RunningApplication app(int32_t pid) {
        RunningApplication a;
        a.processIdentifier = pid;
        a.bundleIdentifier = "app" + std::to_string(pid);
        a.localizedName = "App " + std::to_string(pid);
        a.icon = QImage(8, 8, QImage::Format_ARGB32);
        a.icon.fill(Qt::white);
        return a;
    }
    std::unique_ptr<StatusBarController> controller;
    QString service;
};

TEST_F(StatusItemOnBusTest, PublishesTheCompositeAtItsTrueWidthAndNewIconOnlyOnChange) {
    refresh();
    const QImage composite = renderCompositeStatusImage(store->settings(), store->snapshot(), store->systemMetrics(),
                                                        store->visibleBarApps());
    ASSERT_GT(composite.width(), 2 * composite.height()) << "the default picture is wide";
    const auto pixmaps = pixmapsOf(itemProperty(service, "IconPixmap"));
    EXPECT_EQ(sizesOf(pixmaps), (QList<QSize>{composite.size() / 2, composite.size()}));
    ASSERT_EQ(pixmaps.size(), 2);
    EXPECT_TRUE(samePixels(sni::fromIconPixmap(pixmaps[1]), composite));
    EXPECT_TRUE(samePixels(QImage(itemProperty(service, "IconName").toString()), composite));

    SignalCounter newIcon;
    ASSERT_TRUE(
        hostBus->connect(service, itemPath, itemInterface, QStringLiteral("NewIcon"), &newIcon, SLOT(record())));
    roundTrip(service);
    newIcon.count = 0;

    controller->sync();
    controller->sync();
    refresh();
    roundTrip(service);
    EXPECT_EQ(newIcon.count, 0) << "nothing visible changed";

    workspace->applications[0].icon = QImage(4, 4, QImage::Format_ARGB32);
    store->refreshRunningApps();
    roundTrip(service);
    EXPECT_EQ(newIcon.count, 0) << "an application's icon alone";

    metrics = SystemMetrics::make(Instant{780000003}, 0.13, 64, 100);
    refresh();
    EXPECT_TRUE(waitUntil([&] { return newIcon.count == 1; })) << "CPU up by one percent";
    roundTrip(service);
    EXPECT_EQ(newIcon.count, 1);
}

TEST_F(StatusItemOnBusTest, ActivateTogglesThePopoverAndContextMenuOpensTheMenu) {
    callItem(service, "ContextMenu", {200, 30});
    ASSERT_TRUE(waitUntil([&] { return controller->contextMenu() && controller->contextMenu()->isVisible(); }));
    EXPECT_EQ(controller->contextMenu()->objectName(), "HalvornStatusMenu");
    EXPECT_FALSE(controller->popover() && controller->popover()->isVisible()) << "a right click never opens it";
    controller->contextMenu()->close();

    callItem(service, "Activate", {200, 30});
    ASSERT_TRUE(waitUntil([&] { return controller->popover() && controller->popover()->isVisible(); }));
    EXPECT_EQ(controller->popover()->size(), QSize(352, 488));
    callItem(service, "Activate", {200, 30});
    EXPECT_TRUE(waitUntil([&] { return !controller->popover()->isVisible(); })) << "a second click closes it";
}

}  // namespace
}  // namespace halvorn

#include "StatusNotifierItemBusTest.moc"
