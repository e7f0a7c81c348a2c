// The tray tests' shared desktop: the real program on Xvfb with openbox, a session bus and a
// tray host. The item must appear in the tray, a click must open the popover and a second click
// close it, and a right click must show the menu, whose quit item ends the program cleanly.
// Screenshots of each step are kept in the build folder for a person to look at. Each host has
// its own file.

#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "ColourContrast.h"
#include "DesktopTest.h"

namespace halvorn {

using namespace std::chrono_literals;
using testing::waitUntil;
using testing::WindowInfo;
using testing::writeFile;

inline std::string isoTime(std::time_t when) {
    std::tm parts{};
    ::gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
    return text;
}

inline bool fileContains(const std::filesystem::path& path, const std::string& text) {
    return testing::readFile(path).find(text) != std::string::npos;
}

// How many near-white pixels `area` holds: light text on a dark bar.
inline int lightPixels(const QImage& shot, QRect area) {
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

// The bounding box of the ring's arc in `area`: the quota's green (ample, as the tests' history
// leaves it), not the grey of its track or of a placeholder.
inline QRect ringArea(const QImage& shot, QRect area) {
    QRect ring;
    area = area.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = QColor::fromRgb(shot.pixel(x, y));
            if (c.green() > 120 && c.green() > c.red() + 60) ring |= QRect(x, y, 1, 1);
        }
    }
    return ring;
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

    // A tray host restarted while the program runs (a crash, an update, a new configuration)
    // shows the item again within 5 s of being there: `hostThere` tells when it is (its watcher's
    // name or its tray selection owned), `shown` when it has the item again. The time between the
    // two is kept beside the screenshots ("<prefix>-return.txt").
    void expectItemBack(const std::function<bool()>& hostThere, const std::function<bool()>& shown) {
        ASSERT_TRUE(waitUntil(hostThere, 90s)) << "the host starts again";
        QElapsedTimer clock;
        clock.start();
        const bool back = waitUntil(shown, 60s);
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        std::ofstream(artefact("return.txt")) << prefix << ": the item back " << seconds << " s after the host\n";
        ASSERT_TRUE(back) << "the item comes back to the restarted host";
        EXPECT_LE(seconds, 5.0) << "the item comes back within 5 s";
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

    // The program's windows, for a failure's message: " [id name WxH viewable top]" each.
    std::string ourWindows() const {
        std::string ours;
        for (const auto& w : windows()) {
            if (!isOurs(w)) continue;
            ours += QStringLiteral(" [%1 %2 %3x%4%5%6]")
                        .arg(w.id)
                        .arg(w.name)
                        .arg(w.geometry.width())
                        .arg(w.geometry.height())
                        .arg(w.viewable ? " viewable" : "")
                        .arg(w.topLevel ? " top" : "")
                        .toStdString();
        }
        return ours;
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
            FAIL() << "the menu does not show; the program's windows:" << ourWindows();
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

}  // namespace halvorn
