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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "ColourContrast.h"
#include "DesktopTest.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;
using testing::WindowInfo;
using testing::writeFile;

std::string isoTime(std::time_t when) {
    std::tm parts{};
    ::gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
    return text;
}

bool fileContains(const std::filesystem::path& path, const std::string& text) {
    return testing::readFile(path).find(text) != std::string::npos;
}

// How many near-white pixels `area` holds: light text on a dark bar.
int lightPixels(const QImage& shot, QRect area) {
    int count = 0;
    area = area.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = QColor::fromRgb(shot.pixel(x, y));
            if (c.red() > 190 && c.green() > 190 && c.blue() > 190) ++count;
        }
    }
    return count;
}

class TrayEndToEndTest : public testing::DesktopTest {
protected:
    // The least contrast (WCAG) that lets the ring's track and the texts read on the bar.
    static constexpr double legibleContrast = 3.0;

    // The ring's track in `ring` and, when given, the texts in `texts`, against the bar's own
    // colour (the colour most of `bar` has): the strongest grey of each area, for the picture is
    // antialiased and the ring's arc is coloured. Waits until both read at least 3:1, as the
    // picture is drawn again once the host has told its bar's colour, then checks them and keeps
    // the figures of the settled picture beside the screenshots ("<prefix>-contrast.txt").
    void expectLegibleOnBar(const std::function<QImage()>& grab, QRect bar, QRect ring,
                            std::optional<QRect> texts = std::nullopt) {
        QColor background;
        testing::Contrast track;
        testing::Contrast text;
        const auto measure = [&] {
            const QImage shot = grab();
            if (shot.isNull()) return false;
            background = testing::dominantColour(shot, bar);
            const auto greyOnBar = [&](const QColor& c) { return testing::isGrey(c) && c != background; };
            track = testing::strongestContrast(shot, ring, background, greyOnBar);
            if (texts) text = testing::strongestContrast(shot, *texts, background, greyOnBar);
            return track.ratio >= legibleContrast && (!texts || text.ratio >= legibleContrast);
        };
        waitUntil(measure, 30s);
        // A picture that reads may still be the one drawn before the host told its bar's colour:
        // the figures are taken once two looks a second apart agree.
        waitUntil(
            [&] {
                const QColor trackBefore = track.colour;
                const QColor textBefore = text.colour;
                QThread::msleep(1000);
                measure();
                return track.colour == trackBefore && text.colour == textBefore;
            },
            30s);
        std::ofstream figures(artefact("contrast.txt"), std::ios::app);
        figures << prefix << ": bar " << background.name().toStdString() << ", track "
                << track.colour.name().toStdString() << " " << track.ratio << ":1";
        if (texts) figures << ", text " << text.colour.name().toStdString() << " " << text.ratio << ":1";
        figures << "\n";
        EXPECT_GE(track.ratio, legibleContrast) << "the ring's track " << track.colour.name().toStdString()
                                                << " on the bar " << background.name().toStdString();
        if (texts) {
            EXPECT_GE(text.ratio, legibleContrast) << "the texts " << text.colour.name().toStdString() << " on the bar "
                                                   << background.name().toStdString();
        }
    }

    void SetUp() override {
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
        testing::writeFile(
            home /
                ".gemini/morvanta/brain/5f0c2a1e-8d3b-4c55-9a7e-1b2c3d4e5f60/.system_generated/logs/transcript.jsonl",
            transcript);
        startDesktop({.x = usesX(), .busOpenToAllUsers = !usesX()});
    }

    // A desktop on an X server (the default) or a pure Wayland one.
    virtual bool usesX() const { return true; }

    using DesktopTest::startHalvorn;
    void startHalvorn() { startHalvorn({HALVORN_EXECUTABLE}, programEnvironment()); }

    // The first viewable window that matches. Panels sit in the window manager's frames; popups
    // are children of the root window.
    std::optional<WindowInfo> viewable(const std::function<bool(const WindowInfo&)>& matches) const {
        return findWindow([&](const WindowInfo& w) { return w.viewable && matches(w); });
    }

    std::optional<WindowInfo> popover() const {
        return viewable([&](const WindowInfo& w) {
            return w.topLevel && isOurs(w) && w.name == "Halvorn" && isPopoverSize(w.geometry.size());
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
            return w.topLevel && isOurs(w) && w.overrideRedirect && !isPopoverSize(w.geometry.size());
        });
    }

    // Waits until the window's area holds a painted picture rather than a blank.
    bool painted(const std::optional<WindowInfo>& window) const {
        return window && DesktopTest::painted(window->geometry);
    }

    // Waits until what the screen shows in `area` differs from `before` almost everywhere: a
    // window is drawn there, not just mapped.
    bool drawnOver(const QImage& before, QRect area) const {
        return waitUntil([&] {
            const QRect changed = testing::changedArea(before, testing::screenshot(display), area);
            return changed.width() * 10 >= area.width() * 9 && changed.height() * 10 >= area.height() * 9;
        });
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
        const bool opened = waitUntil([&] { return popover().has_value(); }, 30s);
        ASSERT_TRUE(opened) << "a click opens the popover";
        const QRect placed = popoverContent(popover()->geometry);
        EXPECT_TRUE(placed.left() <= item.x() && item.x() <= placed.right() && placed.top() > item.y())
            << "it hangs below the item";
        // The pointer leaves the item, so that no tooltip covers the popover.
        testing::xdotool(display, {"mousemove", "1000", "740"});
        EXPECT_TRUE(painted(popover()));
        save("popover", testing::screenshot(display));

        testing::click(display, item, 1);
        EXPECT_TRUE(waitUntil([&] { return !popover(); }, 30s)) << "a second click closes it";
        roundTrip();
        EXPECT_FALSE(waitUntil([&] { return popover().has_value(); }, 1s)) << "and it stays closed";
    }

    // `open` shows the menu; its last item, "退出 Halvorn", then ends the program cleanly.
    void menuQuits(const std::function<void()>& open) {
        open();
        if (!waitUntil([&] { return menu().has_value(); }, 30s)) {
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
        EXPECT_EQ(halvorn->exitStatus(), 0) << "see " << logFile("halvorn");
    }
};

// tint2 is an XEmbed tray and runs no StatusNotifierWatcher: the fallback icon is embedded.
TEST_F(TrayEndToEndTest, Tint2ShowsTheFallbackIcon) {
    prefix = "tint2";
    writeFile(home / ".config/tint2/tint2rc", testing::tint2TrayPanel("top"));

    startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, "panel");
    const auto isPanel = [](const WindowInfo& w) { return w.windowClass.compare("tint2", Qt::CaseInsensitive) == 0; };
    ASSERT_TRUE(waitUntil([&] { return viewable(isPanel).has_value(); }, 30s)) << "tint2 maps its panel";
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
    // A dark bar that sets no tray colours: the icon reads the bar's pixels around it.
    expectLegibleOnBar([&] { return testing::screenshot(display); }, panel.geometry, icon->geometry);
    save("panel", testing::screenshot(display).copy(panel.geometry.adjusted(0, 0, 0, 40)));

    // A square cell shows no figures: the tooltip carries them, as `--status` words them.
    testing::xdotool(display, {"mousemove", std::to_string(icon->geometry.center().x()),
                               std::to_string(icon->geometry.center().y())});
    const auto tip = [&] {
        return viewable([&](const WindowInfo& w) {
            return w.topLevel && isOurs(w) && w.overrideRedirect && w.geometry.top() >= panel.geometry.bottom();
        });
    };
    ASSERT_TRUE(waitUntil([&] { return tip().has_value(); }, 30s)) << "hovering shows the tooltip";
    EXPECT_TRUE(painted(tip()));
    EXPECT_GE(tip()->geometry.height(), 3 * 12) << "lines: the hint, the figures, the time to the limit";
    save("tooltip", testing::screenshot(display).copy(panel.geometry.united(tip()->geometry).adjusted(0, 0, 0, 8)));
    testing::xdotool(display, {"mousemove", "1000", "740"});
    EXPECT_TRUE(waitUntil([&] { return !tip(); }, 30s));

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

// GNOME Shell in X11 mode with Debian's AppIndicator extension. The shell replaces openbox as
// the window manager; it needs a second private bus as its system bus, else it stops at start.
class GnomeEndToEndTest : public TrayEndToEndTest {
protected:
    // The area of the top bar the shell draws the item in, or an empty one after a failure.
    QRect startShellAndProgram() {
        prefix = "gnome";
        std::string error;
        if (!systemBus.start(error)) {
            ADD_FAILURE() << error;
            return {};
        }
        // The extension is enabled through a settings key file: no dconf service is needed.
        writeFile(home / ".config/glib-2.0/settings/keyfile", R"([org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com']
disable-user-extensions=false
welcome-dialog-last-shown-version='999'
)");
        auto environment = this->environment();
        environment["DBUS_SYSTEM_BUS_ADDRESS"] = systemBus.address();
        environment["GSETTINGS_BACKEND"] = "keyfile";
        environment["XDG_SESSION_TYPE"] = "x11";
        environment["XDG_CURRENT_DESKTOP"] = "GNOME";
        // The program runs first, as one started with the session does: the extension's scan of
        // the bus at its start races with items that appear meanwhile and drops them.
        startHalvorn();
        // Only this environment: the shell reads many variables a test runner may carry.
        std::vector<std::string> argv{"/usr/bin/env", "-i", "PATH=/usr/bin:/bin"};
        for (const auto& [name, value] : environment) argv.push_back(name + "=" + value);
        for (const char* arg : {"/usr/bin/gnome-shell", "--x11", "--replace"}) argv.push_back(arg);
        startHost(argv, environment, "shell");
        if (!waitUntil([&] { return testing::serviceOwned(*observer, testing::watcherService); }, 90s)) {
            ADD_FAILURE() << "GNOME Shell did not start its tray watcher; see " << logFile("shell");
            return {};
        }
        // Once started, the shell opens its overview, which hides windows: leave it.
        if (!waitUntil([&] { return fileContains(logFile("shell"), "GNOME Shell started at"); }, 90s)) {
            ADD_FAILURE() << "GNOME Shell did not finish starting";
            return {};
        }
        const bool desktop = waitUntil(
            [&] {
                testing::xdotool(display, {"key", "Escape"});
                // The top bar is black outside the overview (grey in it), and the desktop is
                // painted (not the black of a shell still starting).
                const QImage shot = testing::screenshot(display);
                if (shot.isNull()) return false;
                return shot.pixel(shot.width() / 4, 2) == qRgb(0, 0, 0) &&
                       shot.pixel(4, shot.height() / 2) != qRgb(0, 0, 0);
            },
            60s);
        if (!desktop) {
            save("overview", testing::screenshot(display));
            ADD_FAILURE() << "the overview did not close";
            return {};
        }
        // The console opens at launch; it is put away, as a person would, to see the menus.
        const auto console = [&] {
            return viewable(
                [&](const WindowInfo& w) { return isOurs(w) && w.name.contains(QStringLiteral("控制台")); });
        };
        if (waitUntil([&] { return console().has_value(); }, 30s)) {
            // Minimising is refused here (the shell took the window over from openbox), so it is
            // withdrawn from the screen.
            testing::xdotool(display, {"windowunmap", std::to_string(console()->id)});
            if (!waitUntil([&] { return !console(); }, 30s)) {
                std::string ours;
                for (const auto& w : windows()) {
                    if (isOurs(w))
                        ours += QStringLiteral(" [%1 %2 %3x%4%5%6]")
                                    .arg(w.id)
                                    .arg(w.name)
                                    .arg(w.geometry.width())
                                    .arg(w.geometry.height())
                                    .arg(w.viewable ? " viewable" : "")
                                    .arg(w.topLevel ? " top" : "")
                                    .toStdString();
                }
                ADD_FAILURE() << "the console could not be put away:" << ours;
                return {};
            }
        }
        return findItem();
    }

    // Where the bar shows the ring in its colour (not the grey placeholder the shell shows while a
    // picture loads) followed by the label's light text; empty after a failure.
    QRect findItem() {
        const auto ringIn = [](const QImage& shot, QRect area) {
            QRect ring;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = QColor::fromRgb(shot.pixel(x, y));
                    if (c.green() > 120 && c.green() > c.red() + 60) ring |= QRect(x, y, 1, 1);
                }
            }
            return ring;
        };
        QRect drawn;
        QImage shot;
        if (!waitUntil(
                [&] {
                    shot = testing::screenshot(display);
                    // The right part of the top bar, away from the clock.
                    drawn = ringIn(shot, QRect(shot.width() / 2 + 100, 0, shot.width() / 2 - 100, 30));
                    return drawn.width() >= 6 && drawn.width() <= 30 &&
                           lightPixels(shot, QRect(drawn.right() + 2, 0, 120, 30)) > 40;
                },
                30s)) {
            save("bar-missing", testing::screenshot(display));
            ADD_FAILURE() << "the top bar does not show the item with its label";
            return {};
        }
        save("bar", shot.copy(QRect(0, 0, shot.width(), 60)));
        return drawn;
    }

    // Hovers the item until the shell highlights it, as a person's pointer rests on it, then
    // right-clicks; returns the area of the menu the shell draws, or an empty one.
    QRect openMenu(QRect item) {
        const QPoint ring = item.center();
        const QImage unhovered = testing::screenshot(display);
        testing::xdotool(display, {"mousemove", std::to_string(ring.x()), std::to_string(ring.y())});
        waitUntil(
            [&] {
                const QRect lit =
                    testing::changedArea(unhovered, testing::screenshot(display), item.adjusted(-8, -4, 8, 4));
                return lit.width() > item.width();
            },
            30s);
        const QImage before = testing::screenshot(display);
        testing::xdotool(display, {"click", "3"});
        QRect menuArea;
        const QRect below(0, 32, before.width(), before.height() - 32);
        waitUntil(
            [&] {
                menuArea = testing::changedArea(before, testing::screenshot(display), below);
                // Five entries and two separators.
                return menuArea.height() > 150 && menuArea.width() > 120;
            },
            30s);
        return menuArea.height() > 150 ? menuArea : QRect();
    }

    testing::PrivateBus systemBus;
};

// Disabled in the suite: Debian's extension (version 46) fails now and then while it takes an
// item at its start ("While initalizing proxy ...: Error: Argument two may not be null" in
// gnome-shell.log, a property compared before it was read) and drops it; the program registers
// again, but in about one run of three the item stays away or keeps the placeholder picture
// beyond the test's margins. Run it with --gtest_also_run_disabled_tests; it passes the others.
TEST_F(GnomeEndToEndTest, DISABLED_ShowsTheRingWithTheLabelAndTheHostDrawnMenu) {
    const QRect item = startShellAndProgram();
    ASSERT_TRUE(item.isValid());
    // The top bar is dark in either style: the ring's track and the shell's label read light.
    expectLegibleOnBar([&] { return testing::screenshot(display); }, QRect(item.left() - 40, 0, 200, 28),
                       item.adjusted(-2, -2, 2, 2), QRect(item.right() + 4, 0, 120, 28));
    const QString label = testing::getProperty(*observer, itemService(), testing::itemPath, testing::itemInterface,
                                               QStringLiteral("XAyatanaLabel"))
                              .toString();
    EXPECT_TRUE(label.contains(QLatin1Char('%'))) << label.toStdString();

    // A right click opens the menu the shell draws from the exported one, below the bar. The
    // extension sometimes fails while taking an item at its start ("Argument two may not be
    // null" in its log) and drops it; the program then registers again, so the item comes back
    // and a second try reaches it.
    QRect menuArea;
    QPoint ring = item.center();
    for (int attempt = 1; attempt <= 3 && !menuArea.isValid(); ++attempt) {
        const QRect found = attempt == 1 ? item : findItem();
        ASSERT_TRUE(found.isValid());
        ring = found.center();
        menuArea = openMenu(found);
        if (!menuArea.isValid()) {
            save("menu-missing-" + std::to_string(attempt), testing::screenshot(display));
            testing::xdotool(display, {"key", "Escape"});
        }
    }
    ASSERT_TRUE(menuArea.isValid()) << "the shell draws no menu; see " << logFile("shell");
    EXPECT_GT(testing::colourCount(testing::screenshot(display), menuArea), 12) << "with its texts";
    save("menu", testing::screenshot(display));

    // Its first entry, "显示额度面板", opens the popover under the pointer.
    const QImage withMenu = testing::screenshot(display);
    // Measured from the menu's right edge: a notification of the shell may show left of it.
    testing::click(display, QPoint(menuArea.right() - 100, menuArea.top() + 28), 1);
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }, 20s)) << "the first entry opens the popover";
    EXPECT_TRUE(drawnOver(withMenu, popoverContent(popover()->geometry))) << "the compositor shows it";
    save("popover", testing::screenshot(display));
    testing::xdotool(display, {"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !popover(); }, 30s));

    // A double click is the shell's Activate.
    const QImage closed = testing::screenshot(display);
    testing::xdotool(display, {"mousemove", std::to_string(ring.x()), std::to_string(ring.y())});
    testing::xdotool(display, {"click", "--repeat", "2", "--delay", "120", "1"});
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }, 20s)) << "a double click opens the popover";
    EXPECT_TRUE(drawnOver(closed, popoverContent(popover()->geometry)));
    save("double-click", testing::screenshot(display));
}

// Waybar under a headless sway, run as an unprivileged user (sway refuses root), with no X
// server at all: the program starts on Qt's Wayland platform.
class WaybarEndToEndTest : public TrayEndToEndTest {
protected:
    bool usesX() const override { return false; }

    // Runs `argv` as the desktop's user.
    std::vector<std::string> asDesktopUser(std::vector<std::string> argv) const {
        std::vector<std::string> wrapped{
            "/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/env", "-u", "DISPLAY"};
        wrapped.insert(wrapped.end(), argv.begin(), argv.end());
        return wrapped;
    }

    std::map<std::string, std::string> waylandEnvironment() const {
        auto environment = this->environment();
        environment.erase("DISPLAY");
        environment["WAYLAND_DISPLAY"] = "wayland-1";
        environment["XDG_CONFIG_HOME"] = (desktopHome / ".config").string();
        environment["HOME"] = desktopHome.string();
        environment["WLR_BACKENDS"] = "headless";
        environment["WLR_RENDERER"] = "pixman";
        environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
        return environment;
    }

    // Sway and Waybar with `bar` as Waybar's configuration and `style` as its style sheet, both
    // run as the desktop's user, who reaches only its own folders (`desktopHome` and the runtime
    // folder, handed over to it here).
    void startBar(const std::string& bar, const std::string& style) {
        ::chmod(scratch.path().c_str(), 0711);
        writeFile(desktopHome / ".config/sway/config",
                  "output HEADLESS-1 resolution 1024x600 bg #204060 solid_color\n");
        writeFile(desktopHome / ".config/waybar/config", bar);
        writeFile(desktopHome / ".config/waybar/style.css",
                  "* { font-family: sans-serif; font-size: 13px; }\nwindow#waybar { background: #1e1e2e; }\n" + style);
        for (const auto& folder : {desktopHome, runtime}) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                ::chown(entry.path().c_str(), 65534, 65534);
            }
            ::chown(folder.c_str(), 65534, 65534);
        }
        startHost(asDesktopUser({"/usr/bin/sway", "-c", (desktopHome / ".config/sway/config").string()}),
                  waylandEnvironment(), "sway");
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(runtime / "wayland-1"); }, 60s))
            << "sway did not start; see " << logFile("sway");
        startHost(asDesktopUser({"/usr/bin/waybar"}), waylandEnvironment(), "waybar");
        ASSERT_TRUE(waitUntil([&] { return testing::serviceOwned(*observer, testing::watcherService); }, 60s))
            << "waybar runs no tray watcher; see " << logFile("waybar");
    }

    // A screenshot of the whole output, taken by grim as the desktop's user.
    QImage grab(const std::string& name) {
        const auto file = desktopHome / (name + ".png");
        std::filesystem::remove(file);
        testing::ChildProcess grim(asDesktopUser({"/usr/bin/grim", file.string()}), waylandEnvironment(),
                                   testing::ChildOutput::log(logFile("grim")));
        if (!waitUntil([&] { return grim.finished(); }, 30s) || grim.exitStatus() != 0) return {};
        return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    }

    // Where sway shows a window titled `title` of `size`, as its tree of windows says.
    std::optional<QRect> swayWindow(const QString& title, QSize size) {
        std::string socket;
        for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
            if (entry.path().filename().string().starts_with("sway-ipc.")) socket = entry.path().string();
        }
        if (socket.empty()) return std::nullopt;
        auto environment = waylandEnvironment();
        environment["SWAYSOCK"] = socket;
        const auto argv = asDesktopUser({"/usr/bin/swaymsg", "-r", "-t", "get_tree"});
        std::filesystem::create_directories(scratch.path() / "swaymsg");
        const testing::ProgramResult tree = testing::runProgram(
            argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()), environment, scratch.path() / "swaymsg");
        if (tree.exitStatus != 0) return std::nullopt;
        const std::function<std::optional<QRect>(const QJsonObject&)> find =
            [&](const QJsonObject& node) -> std::optional<QRect> {
            const QJsonObject r = node.value("rect").toObject();
            const QRect rect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                             r.value("height").toInt());
            if (node.value("name").toString() == title && node.value("visible").toBool() && rect.size() == size) {
                return rect;
            }
            for (const char* children : {"nodes", "floating_nodes"}) {
                for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
                    if (auto found = find(child.toObject())) return found;
                }
            }
            return std::nullopt;
        };
        return find(QJsonDocument::fromJson(QByteArray::fromStdString(tree.out)).object());
    }

    std::filesystem::path desktopHome;
};

TEST_F(WaybarEndToEndTest, ShowsTheWidePictureWithLightTextsWithoutX) {
    prefix = "waybar";
    desktopHome = scratch.path() / "desktop";
    ASSERT_NO_FATAL_FAILURE(startBar(R"({"layer": "top", "position": "top", "height": 30, "modules-right": ["tray"],
 "tray": {"icon-size": 22, "spacing": 8}})",
                                     ""));
    QImage before;
    ASSERT_TRUE(waitUntil([&] { return !(before = grab("before")).isNull(); }, 30s)) << "grim takes no screenshot";

    // As a user starts it: no X display, no platform asked for.
    auto environment = waylandEnvironment();
    environment["HOME"] = home.string();
    environment["XDG_CONFIG_HOME"] = (home / ".config").string();
    startHalvorn({"/usr/bin/env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", HALVORN_EXECUTABLE}, environment);
    ASSERT_TRUE(waitUntil([&] { return testing::itemRegistered(*observer, itemService()); }, 60s))
        << "the item registers; see " << logFile("halvorn");

    // The wide picture: much wider than the bar is high, with light texts on the dark bar.
    const QRect bar(0, 0, before.width(), 30);
    QImage shot;
    QRect drawn;
    ASSERT_TRUE(waitUntil(
        [&] {
            shot = grab("item");
            drawn = testing::changedArea(before, shot, bar);
            return drawn.width() > 2 * 22 && lightPixels(shot, drawn) > 30;
        },
        30s))
        << "waybar draws the item at its true width, with light texts";
    // The ring at the picture's left end, the texts right of it.
    const QRect ring(drawn.left() - 1, 0, 24, 30);
    expectLegibleOnBar([&] { return grab("contrast"); }, bar, ring,
                       QRect(ring.right() + 1, 0, drawn.right() - ring.right(), 30));
    save("bar", shot.copy(QRect(0, 0, shot.width(), 40)));
    EXPECT_FALSE(halvorn->finished()) << "it runs without X";

    // The screen settles (the console that opens at launch is drawn) before the click.
    QImage settled;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage now = grab("settle");
            const bool same = !settled.isNull() && now == settled;
            settled = now;
            return same;
        },
        30s));
    // A headless seat has no pointer: the host's left click, sent over the bus.
    QDBusMessage call = QDBusMessage::createMethodCall(itemService(), testing::itemPath, testing::itemInterface,
                                                       QStringLiteral("Activate"));
    call << drawn.center().x() << drawn.bottom();
    observer->asyncCall(call);
    // The compositor's own account: a window of the popover's size that it shows (above the
    // console, which opens at launch and which sway tiles), then drawn there on the screen.
    std::optional<QRect> placed;
    ASSERT_TRUE(waitUntil([&] { return (placed = swayWindow("Halvorn", QSize(352, 488))).has_value(); }, 30s))
        << "the popover shows where the compositor puts it";
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = grab("popover");
            const QRect area = testing::changedArea(settled, shot, *placed);
            return area.width() * 10 >= placed->width() * 9 && area.height() * 10 >= placed->height() * 9;
        },
        30s))
        << "and drawn";
    save("popover", shot);
}

// A Waybar custom module fed by `halvorn --status --format waybar --watch`, beside the tray item:
// the figures show (scanned) before the program runs, keep showing from its state file once it
// does, and the module takes the level's class. Waybar starts the module as the desktop's user,
// so the program runs as that user too: the state file is private to its owner.
TEST_F(WaybarEndToEndTest, CustomModuleShowsTheFiguresBesideTheTrayItem) {
    prefix = "waybar-module";
    desktopHome = scratch.path() / "desktop";
    std::filesystem::create_directories(desktopHome);
    std::filesystem::copy(home / ".gemini", desktopHome / ".gemini", std::filesystem::copy_options::recursive);
    // Each level its own colour, so the screenshot tells which class the module took.
    ASSERT_NO_FATAL_FAILURE(startBar(std::string(R"({"layer": "top", "position": "top", "height": 30,
 "modules-right": ["custom/halvorn", "tray"],
 "custom/halvorn": {"exec": ")") + HALVORN_EXECUTABLE +
                                         R"( --status --format waybar --watch", "return-type": "json"},
 "tray": {"icon-size": 22, "spacing": 8}})",
                                     "#custom-halvorn { margin: 0 10px; }\n#custom-halvorn.ample { color: #1fd6ad; }\n"
                                     "#custom-halvorn.moderate { color: #faa329; }\n#custom-halvorn.low { color: "
                                     "#fa5761; }\n"));

    // The module's text in the level's colour ("ample": 84 % left), right of the bar's middle.
    const QColor ample(0x1f, 0xd6, 0xad);
    const auto amplePixels = [&](const QImage& shot) {
        int count = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = shot.width() / 2; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - ample.red()) + std::abs(c.green() - ample.green()) +
                        std::abs(c.blue() - ample.blue()) <
                    40) {
                    ++count;
                }
            }
        }
        return count;
    };
    QImage before;
    ASSERT_TRUE(waitUntil([&] { return !(before = grab("before")).isNull() && amplePixels(before) > 20; }, 60s))
        << "the module shows the scanned figures before the program runs";
    save("scanned", before.copy(QRect(0, 0, before.width(), 40)));

    startHalvorn(asDesktopUser({"/usr/bin/env", "-u", "QT_QPA_PLATFORM", HALVORN_EXECUTABLE}), waylandEnvironment());
    ASSERT_TRUE(waitUntil([&] { return fileContains(runtime / "halvorn/state.json", "\"remainingPercent\":84"); }, 60s))
        << "the program publishes its figures; see " << logFile("halvorn");
    const QRect bar(0, 0, before.width(), 30);
    QImage shot;
    ASSERT_TRUE(waitUntil(
        [&] {
            shot = grab("item");
            const QRect drawn = testing::changedArea(before, shot, bar);
            return drawn.width() > 2 * 22 && amplePixels(shot) > 20;
        },
        60s))
        << "the tray item appears beside the module, which keeps its figures";
    save("bar", shot.copy(QRect(0, 0, shot.width(), 40)));
}

}  // namespace
}  // namespace halvorn
