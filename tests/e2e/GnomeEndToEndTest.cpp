#include "TrayEndToEndTest.h"

namespace halvorn {
namespace {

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

}  // namespace
}  // namespace halvorn
