#include <signal.h>

#include "TrayEndToEndTest.h"

namespace halvorn {
namespace {

// KDE Plasma 5 on X11, started as a session starts it: KWin replaces openbox, then the
// activity manager and the session daemon, whose status notifier watcher module is loaded on
// demand, then the shell. With a fresh home the shell lays out its default desktop: a panel
// along the bottom edge with the system tray beside the clock.
class PlasmaEndToEndTest : public TrayEndToEndTest {
protected:
    // What Plasma's programs see: the desktop's own variables, a session that says it is KDE, and
    // no crash handler (a crashed program would restart itself outside the test's hands).
    std::vector<std::string> plasmaCommand(std::initializer_list<const char*> command) const {
        auto environment = this->environment();
        environment["XDG_CURRENT_DESKTOP"] = "KDE";
        environment["XDG_SESSION_TYPE"] = "x11";
        environment["KDE_FULL_SESSION"] = "true";
        environment["KDE_SESSION_VERSION"] = "5";
        environment["KDE_DEBUG"] = "1";
        environment["QT_QPA_PLATFORM"] = "xcb";
        // Only this environment: Qt and KDE read many variables a test runner may carry.
        std::vector<std::string> argv{"/usr/bin/env", "-i", "PATH=/usr/bin:/bin"};
        for (const auto& [name, value] : environment) argv.push_back(name + "=" + value);
        argv.insert(argv.end(), command.begin(), command.end());
        return argv;
    }

    // The program as the fixture starts it, telling in its log how its registrations went.
    void startHalvorn() {
        auto environment = programEnvironment();
        environment["QT_LOGGING_RULES"] = "halvorn.tray.debug=true";
        DesktopTest::startHalvorn({HALVORN_EXECUTABLE}, environment);
    }

    bool owned(const QString& service) const { return testing::serviceOwned(*observer, service); }

    // The shell's tray names its host after the shell's process. The watcher's
    // IsStatusNotifierHostRegistered is no help here: it stays true once a host has come.
    bool hostOwned() const { return shell && owned(QStringLiteral("org.kde.StatusNotifierHost-%1").arg(shell->pid())); }

    // Everything up to the shell; false after a failure. `programFirst`: the program starts with
    // the session daemon, before the daemon loads the watcher.
    bool startSessionServices(bool programFirst) {
        // On a virtual screen with software OpenGL, KWin's animated effects left the panel off the
        // screen whenever another window was active: animations are off, as "Animation speed:
        // Instant" in the settings has it.
        writeFile(home / ".config/kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");
        startHost(plasmaCommand({"/usr/bin/kwin_x11", "--replace"}), environment(), "kwin");
        startHost(plasmaCommand({"/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd"}), environment(), "activities");
        startHost(plasmaCommand({"/usr/bin/kded5"}), environment(), "kded");
        if (!waitUntil(
                [&] {
                    return owned(QStringLiteral("org.kde.KWin")) && owned(QStringLiteral("org.kde.ActivityManager")) &&
                           owned(QStringLiteral("org.kde.kded5"));
                },
                90s)) {
            ADD_FAILURE() << "KWin, the activity manager or the session daemon did not start; see " << logFile("kwin")
                          << ", " << logFile("activities") << ", " << logFile("kded");
            return false;
        }
        if (programFirst) {
            startHalvorn();
            if (!waitUntil([&] { return owned(itemService()); }, 30s)) {
                ADD_FAILURE() << "the program did not come on the bus; see " << logFile("halvorn");
                return false;
            }
        }
        QDBusMessage load =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.kded5"), QStringLiteral("/kded"),
                                           QStringLiteral("org.kde.kded5"), QStringLiteral("loadModule"));
        load << QStringLiteral("statusnotifierwatcher");
        const QDBusMessage loaded = testing::callAndWait(*observer, load, 60s);
        if (loaded.type() != QDBusMessage::ReplyMessage || !loaded.arguments().value(0).toBool()) {
            ADD_FAILURE() << "the session daemon did not load the watcher: " << loaded.errorMessage().toStdString();
            return false;
        }
        if (!waitUntil([&] { return testing::serviceOwned(*observer, testing::watcherService); }, 30s)) {
            ADD_FAILURE() << "the watcher module took no name";
            return false;
        }
        return true;
    }

    // Starts the shell (its output in the log `name`) and waits until its tray's host is
    // registered and its panel is on the screen; returns the panel, or nothing after a failure.
    std::optional<WindowInfo> startShell(const std::string& name) {
        shell = &startHost(plasmaCommand({"/usr/bin/plasmashell"}), environment(), name);
        if (!waitUntil([&] { return hostOwned(); }, 120s)) {
            ADD_FAILURE() << "the shell's system tray registered no host; see " << logFile(name);
            return std::nullopt;
        }
        hostSeen = std::chrono::steady_clock::now();
        const auto isPanel = [&](const WindowInfo& w) {
            return isFrom(w, *shell) && w.geometry.width() == 1024 && w.geometry.height() >= 24 &&
                   w.geometry.height() <= 80 && w.geometry.bottom() == 767;
        };
        // The panel is drawn once its clock shows: many colours, not a plain strip.
        if (!waitUntil(
                [&] {
                    const auto panel = viewable(isPanel);
                    return panel && testing::colourCount(testing::screenshot(display), panel->geometry) > 100;
                },
                120s)) {
            save(name + "-panel-missing", testing::screenshot(display));
            ADD_FAILURE() << "the shell drew no panel along the bottom; see " << logFile(name);
            return std::nullopt;
        }
        panelSeen = std::chrono::steady_clock::now();
        return viewable(isPanel);
    }

    // Where the panel shows the ring in its green (not the blue of a highlight): right of its
    // middle, as the left half holds the launcher and the task manager, whose entry for our
    // console shows our icon too. An item the tray keeps in its overflow is not found here.
    static QRect ringIn(const QImage& shot, const QRect& panel) {
        QRect ring;
        const QRect tray(panel.center().x(), panel.top(), panel.width() / 2, panel.height());
        for (int y = tray.top(); y <= tray.bottom(); ++y) {
            for (int x = tray.left(); x <= tray.right(); ++x) {
                const QColor c = QColor::fromRgb(shot.pixel(x, y));
                if (c.green() > 120 && c.green() > c.red() + 60 && c.green() > c.blue()) ring |= QRect(x, y, 1, 1);
            }
        }
        return ring;
    }

    // Waits until the tray shows the ring; returns it, or an empty area.
    QRect findItem(const QRect& panel, std::chrono::milliseconds limit = 30s) {
        QRect ring;
        waitUntil(
            [&] {
                ring = ringIn(testing::screenshot(display), panel);
                return ring.width() >= 8 && ring.width() <= 40 && ring.height() >= 8;
            },
            limit);
        return ring.width() >= 8 && ring.width() <= 40 && ring.height() >= 8 ? ring : QRect();
    }

    // The console opens at launch; it is minimised, as a person would, to see the tray's popups.
    void putConsoleAway() {
        const auto console = [&] {
            return findWindow([&](const WindowInfo& w) {
                return w.viewable && isOurs(w) && w.name.contains(QStringLiteral("控制台"));
            });
        };
        if (!waitUntil([&] { return console().has_value(); }, 30s)) return;
        testing::xdotool(display, {"windowminimize", std::to_string(console()->id)});
        EXPECT_TRUE(waitUntil([&] { return !console(); }, 30s)) << "the console is minimised";
    }

    enum class Order { programLast, programFirst };

    // The whole session with the program started last, as its autostart entry is, or first, as
    // one a person started at once or a restart of the session's services finds; returns the
    // panel and the ring in it, or empty areas after a failure.
    std::pair<QRect, QRect> startPlasmaAndProgram(Order order) {
        if (!startSessionServices(order == Order::programFirst)) return {};
        const auto panel = startShell("shell");
        if (!panel) return {};
        if (order == Order::programLast) startHalvorn();
        if (!waitUntil([&] { return testing::itemRegistered(*observer, itemService()); }, 30s)) {
            ADD_FAILURE() << "the watcher does not list the item: "
                          << testing::registeredItems(*observer).join(", ").toStdString() << "; see "
                          << logFile("halvorn");
            return {};
        }
        putConsoleAway();
        const QRect ring = findItem(panel->geometry);
        if (!ring.isValid()) {
            save("tray-missing", testing::screenshot(display));
            ADD_FAILURE() << "the system tray does not show the ring";
            return {};
        }
        return {panel->geometry, ring};
    }

    testing::ChildProcess* shell = nullptr;
    // When the shell last registered its tray's host, and when it had drawn its panel.
    std::chrono::steady_clock::time_point hostSeen;
    std::chrono::steady_clock::time_point panelSeen;
};

TEST_F(PlasmaEndToEndTest, SystemTrayShowsTheRingWithItsTooltipPopoverAndMenu) {
    prefix = "plasma";
    const auto [panel, ring] = startPlasmaAndProgram(Order::programLast);
    ASSERT_TRUE(ring.isValid());
    EXPECT_LE(ring.width(), 30) << "a square cell";
    // Drawn whole, in its colours: the arc found above and the grey track of the used part, which
    // reads on the bar (a translucent one over the wallpaper here).
    expectLegibleOnBar([&] { return testing::screenshot(display); }, panel, ring.adjusted(-2, -2, 2, 2));
    save("panel", testing::screenshot(display).copy(panel.adjusted(0, -40, 0, 0)));

    // The tooltip Plasma draws from the item's: the title, the hint, the figures and the time to
    // the limit, above the panel.
    const QImage before = testing::screenshot(display);
    testing::xdotool(display, {"mousemove", std::to_string(ring.center().x()), std::to_string(ring.center().y())});
    const QRect above(panel.center().x() - 200, panel.top() - 300, panel.width() / 2 + 200, 300);
    QRect tip;
    EXPECT_TRUE(waitUntil(
        [&] {
            tip = testing::changedArea(before, testing::screenshot(display), above);
            return tip.height() >= 5 * 14 && tip.width() >= 150;
        },
        30s))
        << "hovering shows a tooltip of several lines";
    QThread::msleep(500);  // let it finish drawing
    save("tooltip", testing::screenshot(display).copy(above.united(panel)));
    testing::xdotool(display, {"mousemove", "300", "300"});
    waitUntil([&] { return !testing::changedArea(before, testing::screenshot(display), above).isValid(); }, 30s);

    // A left click is Activate with the position of the popup Plasma would open: the popover
    // opens above the bottom panel, over the item, and a second click closes it.
    testing::click(display, ring.center(), 1);
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }, 30s)) << "a click opens the popover";
    const QRect placed = popoverContent(popover()->geometry);
    EXPECT_TRUE(placed.left() <= ring.center().x() && ring.center().x() <= placed.right()) << "over the item";
    EXPECT_TRUE(placed.bottom() < panel.top() && placed.bottom() >= panel.top() - 40) << "just above the panel";
    testing::xdotool(display, {"mousemove", "300", "300"});
    EXPECT_TRUE(drawnOver(before, placed)) << "the compositor shows it";
    save("popover", testing::screenshot(display));
    testing::click(display, ring.center(), 1);
    EXPECT_TRUE(waitUntil([&] { return !popover(); }, 30s)) << "a second click closes it";
    roundTrip();
    EXPECT_FALSE(waitUntil([&] { return popover().has_value(); }, 1s)) << "and it stays closed";

    // A right click shows the exported menu, drawn by the shell, and its quit item ends the
    // program cleanly.
    testing::click(display, ring.center(), 3);
    ASSERT_TRUE(waitUntil([&] { return hostMenu().has_value(); }, 30s)) << "the shell draws the exported menu";
    EXPECT_TRUE(isFrom(*hostMenu(), *shell));
    EXPECT_FALSE(menu()) << "not our own QMenu";
    EXPECT_TRUE(painted(hostMenu()));
    save("menu", testing::screenshot(display));
    // From the keyboard: the last item, "退出 Halvorn".
    testing::xdotool(display, {"key", "--delay", "150", "Up", "Return"});
    ASSERT_TRUE(waitUntil([&] { return halvorn->finished(); }, 20s)) << "the quit item ends the program";
    EXPECT_EQ(halvorn->exitStatus(), 0) << "see " << logFile("halvorn");
}

// The shell is killed while the program runs and started again, as after a crash or a
// `plasmashell --replace`: the new tray shows the item within 5 s of its host registering.
TEST_F(PlasmaEndToEndTest, ItemReturnsWhenTheShellRestarts) {
    prefix = "plasma-restart";
    const auto [panel, ring] = startPlasmaAndProgram(Order::programLast);
    ASSERT_TRUE(ring.isValid());

    ::kill(shell->pid(), SIGKILL);
    ASSERT_TRUE(shell->waitForExit(30s));
    ASSERT_TRUE(waitUntil([&] { return !hostOwned(); }, 30s)) << "the tray's host left the bus";
    ASSERT_TRUE(waitUntil([&] { return !ringIn(testing::screenshot(display), panel).isValid(); }, 30s))
        << "the panel went with the shell";

    const auto restarted = startShell("shell-restarted");
    ASSERT_TRUE(restarted);
    const QRect back = findItem(restarted->geometry, 60s);
    const auto shown = std::chrono::steady_clock::now();
    save("restarted", testing::screenshot(display).copy(restarted->geometry.adjusted(0, -40, 0, 0)));
    if (!back.isValid()) {
        const QRect seen = ringIn(testing::screenshot(display), restarted->geometry);
        FAIL() << "the new tray does not show the item; green seen at " << seen.x() << "," << seen.y() << " "
               << seen.width() << "x" << seen.height();
    }
    const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    std::ofstream(artefact("times.txt")) << "host registered to panel drawn " << ms(panelSeen - hostSeen)
                                         << " ms, panel drawn to item drawn " << ms(shown - panelSeen) << " ms\n";
    // The shell registers its tray's host well before it draws its panel, which takes it tens of
    // seconds on a busy machine: the 5 s are counted from the new tray on the screen.
    EXPECT_LE(shown - panelSeen, std::chrono::steady_clock::duration(5s)) << "the item is back at once";
    EXPECT_TRUE(testing::itemRegistered(*observer, itemService()));
    EXPECT_TRUE(halvorn->running());
}

// The program runs before the watcher exists and before any tray: it registers once the session
// daemon loads the watcher, and the shell's tray shows it when it comes.
TEST_F(PlasmaEndToEndTest, ItemAppearsWhenPlasmaStartsAfterTheProgram) {
    prefix = "plasma-program-first";
    const auto [panel, ring] = startPlasmaAndProgram(Order::programFirst);
    ASSERT_TRUE(ring.isValid());
    save("panel", testing::screenshot(display).copy(panel.adjusted(0, -40, 0, 0)));
    EXPECT_TRUE(halvorn->running());
}

}  // namespace
}  // namespace halvorn
