// The real program on a real desktop: Xvfb, openbox, a session bus and a tray host. The item must
// appear in the tray, a click must open the popover and a second click close it, and a right
// click must show the menu, whose quit item ends the program cleanly. Screenshots of each step are
// kept in the build folder for a person to look at.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include "DBusTestSupport.h"
#include "DesktopSession.h"
#include "TemporaryDirectory.h"
#include "X11TestSupport.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;
using testing::WindowInfo;

std::string isoTime(std::time_t when) {
    std::tm parts{};
    ::gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
    return text;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class TrayEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = scratch.path() / "home";
        runtime = scratch.path() / "run";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        std::filesystem::create_directories(scratch.path() / "tmp");
        std::filesystem::create_directories(screenshots);

        // One conversation with a few finished steps in the last hour.
        const std::time_t now = std::time(nullptr);
        std::string transcript = R"({"type":"USER_INPUT","step_index":0,"created_at":")" + isoTime(now - 3000) +
                                 R"(","content":"请修复解析器"})"
                                 "\n";
        for (int step = 1; step <= 4; ++step) {
            transcript += R"({"type":"PLANNER_RESPONSE","step_index":)" + std::to_string(step) +
                          R"(,"status":"DONE","created_at":")" + isoTime(now - 3000 + step * 600) +
                          R"(","input_tokens":)" + std::to_string(150000 * step) + R"(,"output_tokens":)" +
                          std::to_string(9000 * step) + "}\n";
        }
        writeFile(
            home /
                ".gemini/morvanta/brain/5f0c2a1e-8d3b-4c55-9a7e-1b2c3d4e5f60/.system_generated/logs/transcript.jsonl",
            transcript);

        std::string error;
        if (usesX()) {
            ASSERT_TRUE(x.start(scratch.path().string(), error)) << error;
            display = x.display();
        }
        ASSERT_TRUE(bus.start(error, desktopEnvironment(), !usesX())) << error;
        observer = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("e2e-observer")));
        ASSERT_TRUE(observer->isConnected());
    }

    // A desktop on an X server (the default) or a pure Wayland one.
    virtual bool usesX() const { return true; }

    void TearDown() override {
        halvorn.reset();
        // Hosts stop in reverse order: a panel before the compositor it draws on.
        while (!host.empty()) host.pop_back();
        observer.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("e2e-observer"));
        bus.stop();
        x.stop();
    }

    // What every program of this desktop sees: the fixture's home, display and bus.
    std::map<std::string, std::string> desktopEnvironment() const {
        return {{"HOME", home.string()},
                {"XDG_CONFIG_HOME", (home / ".config").string()},
                {"XDG_DATA_HOME", (home / ".local/share").string()},
                {"XDG_CACHE_HOME", (home / ".cache").string()},
                {"XDG_RUNTIME_DIR", runtime.string()},
                // The single-instance socket lives in the temporary folder: one per test.
                {"TMPDIR", (scratch.path() / "tmp").string()},
                {"DISPLAY", display},
                {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                {"NO_AT_BRIDGE", "1"},
                {"GSETTINGS_BACKEND", "memory"},
                {"LC_ALL", "C.UTF-8"}};
    }

    void startHost(const std::vector<std::string>& argv, const std::string& logName) {
        auto environment = desktopEnvironment();
        host.push_back(std::make_unique<testing::ChildProcess>(
            argv, environment, testing::ChildOutput::log(screenshots / (logName + ".log"))));
    }

    void startHalvorn() {
        auto environment = desktopEnvironment();
        environment["QT_QPA_PLATFORM"] = "xcb";
        halvorn =
            std::make_unique<testing::ChildProcess>(std::vector<std::string>{HALVORN_EXECUTABLE}, environment,
                                                    testing::ChildOutput::log(screenshots / (prefix + "-halvorn.log")));
    }

    std::vector<WindowInfo> windows() const { return testing::listWindows(display); }

    // The first viewable window that matches. Panels sit in the window manager's frames; popups
    // are children of the root window.
    std::optional<WindowInfo> viewable(const std::function<bool(const WindowInfo&)>& matches) const {
        for (const auto& w : windows()) {
            if (w.viewable && matches(w)) return w;
        }
        return std::nullopt;
    }

    bool isOurs(const WindowInfo& w) const { return halvorn && w.pid == static_cast<uint32_t>(halvorn->pid()); }

    std::optional<WindowInfo> popover() const {
        return viewable([&](const WindowInfo& w) {
            return w.topLevel && isOurs(w) && w.name == "Halvorn" && w.geometry.size() == QSize(352, 488);
        });
    }

    // A menu the host draws from the exported one: a popup of another process.
    std::optional<WindowInfo> hostMenu() const {
        return viewable([&](const WindowInfo& w) {
            return w.topLevel && !isOurs(w) && w.overrideRedirect && w.geometry.width() > 60 &&
                   w.geometry.height() > 60;
        });
    }

    std::optional<WindowInfo> menu() const {
        return viewable([&](const WindowInfo& w) {
            return w.topLevel && isOurs(w) && w.overrideRedirect && w.geometry.size() != QSize(352, 488);
        });
    }

    // Waits until the window's area holds a painted picture rather than a blank.
    bool painted(const std::optional<WindowInfo>& window) const {
        return window &&
               waitUntil([&] { return testing::colourCount(testing::screenshot(display), window->geometry) > 12; });
    }

    void save(const std::string& name, const QImage& image) const {
        ASSERT_TRUE(image.save(QString::fromStdString((screenshots / (prefix + "-" + name + ".png")).string())));
    }

    // The item's bus name: it exists on the session bus whichever tray shows it.
    QString itemService() const { return QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(halvorn->pid()); }

    // A call answered by the program's main thread: whatever the clicks before it set off has run.
    void roundTrip() const {
        testing::getProperty(*observer, itemService(), testing::itemPath, testing::itemInterface, QStringLiteral("Id"));
    }

    // A left click opens the popover and a second one closes it.
    void togglePopover(QPoint item) {
        testing::click(display, item, 1);
        const bool opened = waitUntil([&] { return popover().has_value(); }, 15s);
        ASSERT_TRUE(opened) << "a click opens the popover";
        const QRect placed = popover()->geometry;
        EXPECT_TRUE(placed.left() <= item.x() && item.x() <= placed.right() && placed.top() > item.y())
            << "it hangs below the item";
        // The pointer leaves the item, so that no tooltip covers the popover.
        testing::xdotool(display, {"mousemove", "1000", "740"});
        EXPECT_TRUE(painted(popover()));
        save("popover", testing::screenshot(display));

        testing::click(display, item, 1);
        EXPECT_TRUE(waitUntil([&] { return !popover(); }, 10s)) << "a second click closes it";
        roundTrip();
        EXPECT_FALSE(waitUntil([&] { return popover().has_value(); }, 1s)) << "and it stays closed";
    }

    // `open` shows the menu; its last item, "退出 Halvorn", then ends the program cleanly.
    void menuQuits(const std::function<void()>& open) {
        open();
        if (!waitUntil([&] { return menu().has_value(); }, 10s)) {
            save("menu-missing", testing::screenshot(display));
            std::string ours;
            for (const auto& w : windows()) {
                if (isOurs(w))
                    ours += QStringLiteral(" [%1 %2x%3%4%5]")
                                .arg(w.name)
                                .arg(w.geometry.width())
                                .arg(w.geometry.height())
                                .arg(w.viewable ? " viewable" : "")
                                .arg(w.topLevel ? " top" : "")
                                .toStdString();
            }
            FAIL() << "the menu does not show; the program's windows:" << ours;
        }
        EXPECT_FALSE(popover()) << "and no popover";
        EXPECT_TRUE(painted(menu()));
        save("menu", testing::screenshot(display));

        // From the keyboard: the open menu holds it.
        testing::xdotool(display, {"key", "--delay", "100", "Up", "Return"});
        ASSERT_TRUE(waitUntil([&] { return halvorn->finished(); }, 20s)) << "the menu's quit item ends the program";
        EXPECT_EQ(halvorn->exitStatus(), 0) << "see " << (screenshots / (prefix + "-halvorn.log"));
    }

    testing::TemporaryDirectory scratch;
    std::filesystem::path home;
    std::filesystem::path runtime;
    const std::filesystem::path screenshots = HALVORN_E2E_SCREENSHOTS;
    std::string prefix;
    testing::XSession x;
    std::string display;
    testing::PrivateBus bus;
    std::unique_ptr<QDBusConnection> observer;
    std::vector<std::unique_ptr<testing::ChildProcess>> host;
    std::unique_ptr<testing::ChildProcess> halvorn;
};

// tint2 is an XEmbed tray and runs no StatusNotifierWatcher: the fallback icon is embedded.
TEST_F(TrayEndToEndTest, Tint2ShowsTheFallbackIcon) {
    prefix = "tint2";
    writeFile(home / ".config/tint2/tint2rc", R"(
rounded = 0
border_width = 0
background_color = #2b303b 100
border_color = #000000 0

panel_items = S
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 4 0 4
panel_position = top center horizontal
panel_layer = top
panel_background_id = 1
wm_menu = 0
panel_dock = 0
strut_policy = follow_size
systray_padding = 4 2 4
systray_background_id = 0
systray_icon_size = 22
systray_sort = ascending
)");
    startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, "tint2");
    const auto isPanel = [](const WindowInfo& w) { return w.windowClass.compare("tint2", Qt::CaseInsensitive) == 0; };
    ASSERT_TRUE(waitUntil([&] { return viewable(isPanel).has_value(); }, 15s)) << "tint2 maps its panel";
    const WindowInfo panel = *viewable(isPanel);

    startHalvorn();
    // The icon window is ours and lives inside the panel, not on the root window.
    std::optional<WindowInfo> icon;
    const bool embedded = waitUntil(
        [&] {
            const auto all = windows();
            for (const auto& w : all) {
                if (!isOurs(w) || w.topLevel || !w.viewable) continue;
                if (panel.geometry.contains(w.geometry.center()) && w.geometry.width() > 4) {
                    icon = w;
                    return true;
                }
            }
            return false;
        },
        30s);
    ASSERT_TRUE(embedded) << "the item is embedded in tint2's tray";
    EXPECT_FALSE(testing::serviceOwned(*observer, testing::watcherService)) << "XEmbed only";
    EXPECT_TRUE(painted(icon));
    save("panel", testing::screenshot(display).copy(panel.geometry.adjusted(0, 0, 0, 40)));

    togglePopover(icon->geometry.center());
    menuQuits([&] { testing::click(display, icon->geometry.center(), 3); });
}

// The XFCE panel's status tray is a StatusNotifierItem host and runs its own watcher.
class XfceEndToEndTest : public TrayEndToEndTest {
protected:
    // The panel with only its status tray, then the program. Returns where the panel draws the
    // item, or an empty area after a failure.
    QRect startPanelAndProgram() {
        prefix = "xfce";
        // Written before the panel starts: without it the panel asks how to set itself up.
        writeFile(home / ".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml",
                  R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)");
        // The panel reads its configuration through xfconfd on the session bus.
        startHost({"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"}, "xfce-xfconfd");
        if (!waitUntil([&] { return testing::serviceOwned(*observer, QStringLiteral("org.xfce.Xfconf")); }, 15s)) {
            ADD_FAILURE() << "xfconfd did not start";
            return {};
        }
        startHost({"/usr/bin/xfce4-panel"}, "xfce-panel");
        const auto isPanel = [](const WindowInfo& w) {
            return w.windowClass == "Xfce4-panel" && w.geometry.height() >= 20;
        };
        if (!waitUntil(
                [&] {
                    return viewable(isPanel).has_value() && testing::serviceOwned(*observer, testing::watcherService);
                },
                30s)) {
            ADD_FAILURE() << "the panel did not map or its status tray runs no watcher";
            return {};
        }
        const WindowInfo panel = *viewable(isPanel);
        EXPECT_TRUE(waitUntil([&] { return testing::colourCount(testing::screenshot(display), panel.geometry) > 1; }))
            << "the panel is painted";
        const QImage before = testing::screenshot(display);

        startHalvorn();
        const QString ours = QStringLiteral("StatusNotifierItem-%1-").arg(halvorn->pid());
        const bool registered = waitUntil(
            [&] {
                const QStringList items = testing::registeredItems(*observer);
                return std::any_of(items.begin(), items.end(), [&](const QString& i) { return i.contains(ours); });
            },
            30s);
        if (!registered) {
            ADD_FAILURE() << "the item did not register with the panel's watcher: "
                          << testing::registeredItems(*observer).join(", ").toStdString();
            return {};
        }
        QRect drawn;
        const bool shown = waitUntil(
            [&] {
                drawn = testing::changedArea(before, testing::screenshot(display), panel.geometry);
                return drawn.width() >= 8 && drawn.height() >= 8;
            },
            20s);
        if (!shown) {
            ADD_FAILURE() << "the panel does not draw the item";
            return {};
        }
        EXPECT_LE(drawn.width(), 40) << "this tray draws a square cell";
        save("panel", testing::screenshot(display).copy(panel.geometry.adjusted(0, 0, 0, 40)));
        return drawn;
    }
};

TEST_F(XfceEndToEndTest, StatusTrayShowsTheItem) {
    const QRect item = startPanelAndProgram();
    ASSERT_TRUE(item.isValid());
    togglePopover(item.center());
    // This tray never calls ContextMenu: a right click on an item without an exported D-Bus menu
    // opens the panel's own menu. Plasma calls it; here the test does, as such a host would.
    menuQuits([&] {
        QDBusMessage call = QDBusMessage::createMethodCall(itemService(), testing::itemPath, testing::itemInterface,
                                                           QStringLiteral("ContextMenu"));
        call << item.center().x() << item.bottom();
        observer->asyncCall(call);
    });
}

// This tray never calls ContextMenu: a right click shows the menu the item exports, drawn by the
// panel, and its quit item ends the program.
TEST_F(XfceEndToEndTest, RightClickShowsTheExportedMenu) {
    const QRect item = startPanelAndProgram();
    ASSERT_TRUE(item.isValid());
    testing::click(display, item.center(), 3);
    ASSERT_TRUE(waitUntil([&] { return hostMenu().has_value(); }, 20s)) << "the panel draws the exported menu";
    EXPECT_FALSE(menu()) << "not our own QMenu";
    EXPECT_TRUE(painted(hostMenu()));
    save("exported-menu", testing::screenshot(display));
    // From the keyboard: the last item, "退出 Halvorn".
    testing::xdotool(display, {"key", "--delay", "150", "Up", "Return"});
    ASSERT_TRUE(waitUntil([&] { return halvorn->finished(); }, 20s)) << "the quit item ends the program";
    EXPECT_EQ(halvorn->exitStatus(), 0);
}

}  // namespace
}  // namespace halvorn
