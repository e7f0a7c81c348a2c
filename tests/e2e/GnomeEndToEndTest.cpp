#include <QDBusConnectionInterface>

#include "TrayEndToEndTest.h"

namespace halvorn {
namespace {

using Clock = std::chrono::steady_clock;

// Which comes first on the desktop: the shell (the program then started from the session) or
// the program (started with the session, racing the extension's scan of the bus at its start).
enum class StartOrder { shellFirst, programFirst };

void PrintTo(StartOrder order, std::ostream* out) {
    *out << (order == StartOrder::shellFirst ? "the shell first" : "the program first");
}

// GNOME Shell in X11 mode with Debian's AppIndicator extension. The shell replaces openbox as
// the window manager; it needs a second private bus as its system bus, else it stops at start.
// The session bus is recorded ("<prefix>-bus.log" beside the screenshots): what the extension
// asked and what the item answered is the first thing to read when the item is missing.
class GnomeShellTest : public TrayEndToEndTest {
protected:
    void startDesktopAndRecord(const std::string& name) {
        prefix = name;
        startHost({"/usr/bin/dbus-monitor", "--address", bus.address()}, "bus");
        // It has attached once it reports its own name being taken and lost.
        ASSERT_TRUE(waitUntil([&] { return fileContains(logFile("bus"), "NameLost"); }, 30s))
            << "dbus-monitor did not start; see " << logFile("bus");
        std::string error;
        ASSERT_TRUE(systemBus.start(error)) << error;
        // The extension is enabled through a settings key file: no dconf service is needed.
        writeFile(home / ".config/glib-2.0/settings/keyfile", R"([org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com']
disable-user-extensions=false
welcome-dialog-last-shown-version='999'
)");
    }

    QString watcherOwner() const {
        const auto owner = observer->interface()->serviceOwner(testing::watcherService);
        return owner.isValid() ? owner.value() : QString();
    }

    // Starts a shell (replacing the one that runs, if any) with its log `name`; true once its tray
    // watcher is on the bus under a new owner and its desktop shows, out of the overview.
    bool startShell(const std::string& name) { return launchShell(name) && shellStarted(name); }

    // Starts a shell; true once its tray watcher is on the bus under a new owner.
    bool launchShell(const std::string& name) {
        auto environment = this->environment();
        environment["DBUS_SYSTEM_BUS_ADDRESS"] = systemBus.address();
        environment["GSETTINGS_BACKEND"] = "keyfile";
        environment["XDG_SESSION_TYPE"] = "x11";
        environment["XDG_CURRENT_DESKTOP"] = "GNOME";
        const QString previousWatcher = watcherOwner();
        // Only this environment: the shell reads many variables a test runner may carry.
        std::vector<std::string> argv{"/usr/bin/env", "-i", "PATH=/usr/bin:/bin"};
        for (const auto& [key, value] : environment) argv.push_back(key + "=" + value);
        for (const char* arg : {"/usr/bin/gnome-shell", "--x11", "--replace"}) argv.push_back(arg);
        startHost(argv, environment, name);
        if (!waitUntil(
                [&] {
                    const QString owner = watcherOwner();
                    return !owner.isEmpty() && owner != previousWatcher;
                },
                90s)) {
            ADD_FAILURE() << "GNOME Shell did not start its tray watcher; see " << logFile(name);
            return false;
        }
        return true;
    }

    // True once the shell of the log `name` has started and its desktop shows.
    bool shellStarted(const std::string& name) {
        if (!waitUntil([&] { return fileContains(logFile(name), "GNOME Shell started at"); }, 90s)) {
            ADD_FAILURE() << "GNOME Shell did not finish starting; see " << logFile(name);
            return false;
        }
        return closeOverview();
    }

    // Once started, the shell opens its overview, which hides windows: leave it.
    bool closeOverview() {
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
        }
        return desktop;
    }

    // Starts the program; true once its console, which opens at launch, is put away, as a person
    // would, to see the menus.
    bool startProgram() {
        startHalvorn();
        const auto console = [&] {
            return viewable(
                [&](const WindowInfo& w) { return isOurs(w) && w.name.contains(QStringLiteral("控制台")); });
        };
        if (!waitUntil([&] { return console().has_value(); }, 30s)) return true;
        // Minimising is refused under the shell (it took the window over from openbox), so it is
        // withdrawn from the screen.
        testing::xdotool(display, {"windowunmap", std::to_string(console()->id)});
        if (waitUntil([&] { return !console(); }, 30s)) return true;
        ADD_FAILURE() << "the console could not be put away:" << ourWindows();
        return false;
    }

    // Where `shot`'s bar shows the ring in its colour (not the grey placeholder the shell shows
    // while a picture loads) followed by the label's light text; empty when it does not.
    static QRect itemIn(const QImage& shot) {
        if (shot.isNull()) return {};
        // The right part of the top bar, away from the clock.
        const QRect area(shot.width() / 2 + 100, 0, shot.width() / 2 - 100, 30);
        QRect ring;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = QColor::fromRgb(shot.pixel(x, y));
                if (c.green() > 120 && c.green() > c.red() + 60) ring |= QRect(x, y, 1, 1);
            }
        }
        // One ring (a second would be the XEmbed fallback's, drawn in the shell's legacy tray),
        // its label right after it.
        const bool item = ring.width() >= 6 && ring.width() <= 30 &&
                          lightPixels(shot, QRect(ring.right() + 1, 0, 16, 30)) > 10 &&
                          lightPixels(shot, QRect(ring.right() + 2, 0, 120, 30)) > 40;
        return item ? ring : QRect();
    }

    // Where the bar shows the item, within `limit`; empty after a failure.
    QRect findItem(std::chrono::milliseconds limit = 30s) {
        QRect drawn;
        QImage shot;
        if (!waitUntil(
                [&] {
                    shot = testing::screenshot(display);
                    drawn = itemIn(shot);
                    return drawn.isValid();
                },
                limit)) {
            save("bar-missing", testing::screenshot(display));
            ADD_FAILURE() << "the top bar does not show the item with its label; see " << logFile("bus");
            return {};
        }
        save("bar", shot.copy(QRect(0, 0, shot.width(), 60)));
        return drawn;
    }

    // The label's text as the shell drew it right of the ring in `shot`, read by OCR
    // (tesseract): the light glyphs of the bar are cropped up to the next wide gap (the system
    // menu's icons follow), scaled up four times and turned dark on light, and only digits, "%"
    // and the characters of the `expected` text are allowed.
    std::string drawnLabel(const QImage& shot, const QString& expected) {
        // Found anew in each picture: the item moves as its label's width changes.
        const QRect item = itemIn(shot);
        if (!item.isValid()) return {};
        const QImage bar = shot.copy(QRect(0, 0, shot.width(), 30));
        int left = -1;
        int right = -1;
        for (int x = item.right() + 2; x < bar.width(); ++x) {
            if (lightPixels(bar, QRect(x, 0, 1, bar.height())) == 0) {
                if (right >= 0 && x - right > 12) break;
                continue;
            }
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) return {};
        QImage crop =
            bar.copy(QRect(left - 4, 0, right - left + 9, bar.height()))
                .convertToFormat(QImage::Format_Grayscale8)
                .scaled((right - left + 9) * 4, bar.height() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        crop.invertPixels();
        const std::filesystem::path image = artefact("label-ocr.png");
        if (!crop.save(QString::fromStdString(image.string()))) return {};
        QString allowed = QStringLiteral("0123456789%");
        for (const QChar c : expected) {
            if (!c.isSpace() && !allowed.contains(c)) allowed += c;
        }
        const auto result = testing::runProgram(
            "/usr/bin/tesseract",
            {image.string(), "stdout", "--psm", "7", "-c", "tessedit_char_whitelist=" + allowed.toStdString()}, {},
            scratch.path(), 60s);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return result.out;
    }

    // The digits and percent signs of `text`, in order.
    static std::string figuresOf(const std::string& text) {
        std::string figures;
        for (const char c : text) {
            if ((c >= '0' && c <= '9') || c == '%') figures += c;
        }
        return figures;
    }

    // The item is drawn in the bar with the label the program publishes, read from the drawing.
    // The label follows the live figures (memory moves), so a drawing is compared with the text
    // published both before and after it was taken, until the shell has drawn the latest one.
    void expectDrawnLabel() {
        const auto published = [&] {
            return testing::getProperty(*observer, itemService(), testing::itemPath, testing::itemInterface,
                                        QStringLiteral("XAyatanaLabel"))
                .toString();
        };
        QString label;
        std::string read;
        const bool same = waitUntil(
            [&] {
                label = published();
                read = drawnLabel(testing::screenshot(display), label);
                // A label without figures (or none read) compares with nothing.
                return label.contains(QLatin1Char('%')) && published() == label &&
                       figuresOf(read) == figuresOf(label.toStdString());
            },
            30s);
        EXPECT_TRUE(label.contains(QLatin1Char('%'))) << label.toStdString();
        EXPECT_TRUE(same) << "the shell draws \"" << read << "\" for the label \"" << label.toStdString() << "\"; see "
                          << artefact("label-ocr.png");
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

class GnomeEndToEndTest : public GnomeShellTest, public ::testing::WithParamInterface<StartOrder> {};

TEST_P(GnomeEndToEndTest, ShowsTheRingWithTheLabelAndTheHostDrawnMenu) {
    const bool shellFirst = GetParam() == StartOrder::shellFirst;
    startDesktopAndRecord(shellFirst ? "gnome-shell-first" : "gnome-program-first");
    ASSERT_FALSE(HasFatalFailure());
    if (shellFirst) {
        ASSERT_TRUE(startShell("shell"));
        ASSERT_TRUE(startProgram());
    } else {
        ASSERT_TRUE(startProgram());
        ASSERT_TRUE(startShell("shell"));
    }
    const QRect item = findItem();
    ASSERT_TRUE(item.isValid());
    // The top bar is dark in either style: the ring's track and the shell's label read light.
    expectLegibleOnBar([&] { return testing::screenshot(display); }, QRect(item.left() - 40, 0, 200, 28),
                       item.adjusted(-2, -2, 2, 2), QRect(item.right() + 4, 0, 120, 28));
    expectDrawnLabel();

    // A right click opens the menu the shell draws from the exported one, below the bar.
    const QRect menuArea = openMenu(item);
    if (!menuArea.isValid()) save("menu-missing", testing::screenshot(display));
    ASSERT_TRUE(menuArea.isValid()) << "the shell draws no menu; see " << logFile("shell") << " and " << logFile("bus");
    EXPECT_GT(testing::colourCount(testing::screenshot(display), menuArea), 12) << "with its texts";
    save("menu", testing::screenshot(display));

    // Its first entry, "显示额度面板", opens the popover under the pointer.
    const QImage withMenu = testing::screenshot(display);
    // Measured from the menu's right edge: a notification of the shell may show left of it.
    testing::click(display, QPoint(menuArea.right() - 100, menuArea.top() + 28), 1);
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }, 20s)) << "the first entry opens the popover";
    const QRect shownAt = popover()->geometry;
    if (!drawnOver(withMenu, popoverContent(shownAt))) {
        // What the X server holds, to set beside the screenshot.
        std::ofstream listing(artefact("windows.txt"));
        for (const auto& w : windows()) {
            listing << w.id << " parent " << w.parent << " pid " << w.pid << " " << w.geometry.x() << ","
                    << w.geometry.y() << " " << w.geometry.width() << "x" << w.geometry.height()
                    << (w.viewable ? " viewable" : "") << (w.overrideRedirect ? " override-redirect" : "") << " \""
                    << w.name.toStdString() << "\"\n";
        }
        if (const auto shown = popover()) {
            const auto properties = testing::runProgram("/usr/bin/xprop", {"-id", std::to_string(shown->id)},
                                                        {{"DISPLAY", display}}, scratch.path(), 30s);
            listing << "\nthe popover's properties:\n" << properties.out;
        }
        ADD_FAILURE() << "the compositor does not show it at " << shownAt.x() << "," << shownAt.y() << " "
                      << shownAt.width() << "x" << shownAt.height() << (popover() ? ", still mapped" : ", unmapped")
                      << "; see " << artefact("windows.txt");
    }
    save("popover", testing::screenshot(display));
    testing::xdotool(display, {"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !popover(); }, 30s));

    // A double click is the shell's Activate.
    const QPoint ring = item.center();
    const QImage closed = testing::screenshot(display);
    testing::xdotool(display, {"mousemove", std::to_string(ring.x()), std::to_string(ring.y())});
    testing::xdotool(display, {"click", "--repeat", "2", "--delay", "120", "1"});
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }, 20s)) << "a double click opens the popover";
    EXPECT_TRUE(drawnOver(closed, popoverContent(popover()->geometry)));
    save("double-click", testing::screenshot(display));
}

INSTANTIATE_TEST_SUITE_P(StartOrders, GnomeEndToEndTest,
                         ::testing::Values(StartOrder::shellFirst, StartOrder::programFirst), [](const auto& info) {
                             return info.param == StartOrder::shellFirst ? "ShellFirst" : "ProgramFirst";
                         });

// A shell replaced while the program runs (Alt+F2 "r", or an update): the old one's watcher goes
// with it, and the item registers with the new one as soon as it appears.
TEST_F(GnomeShellTest, ComesBackAfterTheShellIsReplaced) {
    startDesktopAndRecord("gnome-replace");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startShell("shell"));
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(findItem().isValid());

    // The new shell's watcher lists the item as "<unique name>@<path>".
    const QString entry =
        observer->interface()->serviceOwner(itemService()).value() + QLatin1Char('@') + testing::itemPath;
    ASSERT_TRUE(launchShell("shell-2"));
    const auto appeared = Clock::now();
    const bool registered = waitUntil([&] { return testing::registeredItems(*observer).contains(entry); }, 30s);
    const auto registeredAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - appeared);
    ASSERT_TRUE(registered) << "the new shell's watcher never lists " << entry.toStdString() << "; see "
                            << logFile("bus");
    EXPECT_LE(registeredAfter, 5s) << "the item registers with the new watcher at once";
    // The new shell shows its bar once it has started (its own start takes what it takes); the
    // item is in it at once, with its label.
    ASSERT_TRUE(shellStarted("shell-2"));
    const auto started = Clock::now();
    const QRect item = findItem();
    const auto drawn = Clock::now();
    const auto since = [&](Clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(drawn - from);
    };
    std::ofstream(artefact("times.txt")) << "registered " << registeredAfter.count() << " ms, drawn "
                                         << since(appeared).count() << " ms after the new watcher appeared, "
                                         << since(started).count() << " ms after the new desktop showed\n";
    ASSERT_TRUE(item.isValid());
    EXPECT_LE(since(started), 5s) << "the item is drawn as soon as the new shell shows its bar";
    expectDrawnLabel();
}

}  // namespace
}  // namespace halvorn
