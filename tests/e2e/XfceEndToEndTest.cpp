#include "TrayEndToEndTest.h"

namespace halvorn {
namespace {

// The XFCE panel's status tray is a StatusNotifierItem host and runs its own watcher.
class XfceEndToEndTest : public TrayEndToEndTest {
protected:
    // The panel with only its status tray, then the program; `name` names the logs and screenshots.
    // Returns where the panel draws the item, or an empty area after a failure.
    QRect startPanelAndProgram(const std::string& name = "xfce") {
        prefix = name;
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
        startHost({"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"}, "xfconfd");
        if (!waitUntil([&] { return testing::serviceOwned(*observer, QStringLiteral("org.xfce.Xfconf")); }, 30s)) {
            ADD_FAILURE() << "xfconfd did not start";
            return {};
        }
        startHost({"/usr/bin/xfce4-panel"}, "panel");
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
        const bool registered = waitUntil([&] { return testing::itemRegistered(*observer, itemService()); }, 30s);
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
        // A light bar, as the desktop's light palette has it.
        expectLegibleOnBar([&] { return testing::screenshot(display); }, panel.geometry, drawn.adjusted(-1, -1, 1, 1));
        save("panel", testing::screenshot(display).copy(panel.geometry.adjusted(0, 0, 0, 40)));
        return drawn;
    }
};

TEST_F(XfceEndToEndTest, StatusTrayShowsTheItem) {
    const QRect item = startPanelAndProgram();
    ASSERT_TRUE(item.isValid());
    // A square cell: the tooltip the panel draws from the item's carries the figures, as `--status`
    // words them, below the item's title.
    const QImage before = testing::screenshot(display);
    testing::xdotool(display, {"mousemove", std::to_string(item.center().x()), std::to_string(item.center().y())});
    const QRect below(0, item.bottom() + 4, 1024, 120);
    QRect tip;
    EXPECT_TRUE(waitUntil(
        [&] {
            tip = testing::changedArea(before, testing::screenshot(display), below);
            return tip.height() >= 3 * 12;
        },
        30s))
        << "hovering shows a tooltip of several lines";
    QThread::msleep(300);  // let it finish fading in
    save("tooltip", testing::screenshot(display).copy(QRect(0, 0, 1024, below.bottom())));
    testing::xdotool(display, {"mousemove", "1000", "740"});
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

// The panel restarted as its own menu does it (`xfce4-panel --restart`): the new panel's status
// tray runs a new watcher, with which the item registers again at once, and draws it.
TEST_F(XfceEndToEndTest, ARestartedPanelShowsTheItemAgain) {
    ASSERT_TRUE(startPanelAndProgram("xfce-restart").isValid());
    const auto watcherOwner = [&] { return observer->interface()->serviceOwner(testing::watcherService).value(); };
    const QString firstWatcher = watcherOwner();

    const testing::ProgramResult restart =
        testing::runProgram("/usr/bin/xfce4-panel", {"--restart"}, environment(), scratch.path() / "restart");
    ASSERT_EQ(restart.exitStatus, 0) << restart.err;
    expectItemBack(
        [&] {
            const QString owner = watcherOwner();
            return !owner.isEmpty() && owner != firstWatcher;
        },
        [&] { return testing::itemRegistered(*observer, itemService()); });

    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = testing::screenshot(display);
            const QRect ring = ringArea(shot, QRect(0, 0, shot.width(), 30));
            return ring.width() >= 8 && ring.height() >= 8;
        },
        30s))
        << "the new panel draws the ring";
    save("panel", shot.copy(QRect(0, 0, shot.width(), 70)));
    EXPECT_FALSE(halvorn->finished());
}

}  // namespace
}  // namespace halvorn
