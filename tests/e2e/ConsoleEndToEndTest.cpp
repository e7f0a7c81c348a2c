// The console with the real program on a real desktop: Xvfb, openbox, a session bus and tint2's
// tray. The first launch shows the console and the status item; turning both surfaces off from
// the popover and launching again brings the console to the front, whose "启用状态栏增强" brings
// the item back; with both surfaces off, closing the console keeps its taskbar entry; launches
// started together leave one process. Screenshots of the console on its tabs are kept in the
// build folder for a person to look at.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QThread>

#include "DesktopTest.h"
#include "json/SettingsDocument.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::activeWindow;
using testing::waitUntil;
using testing::WindowInfo;
using testing::writeFile;

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// A list of 32-bit values from a window's property, empty when it is not set.
std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t window, const char* name, xcb_atom_t type) {
    std::vector<uint32_t> values;
    auto* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, internAtom(c, name), type, 0, 1024), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// What a taskbar reads of a window: whether the window manager lists it as a client
// (_NET_CLIENT_LIST), and the names of its _NET_WM_STATE atoms.
struct TaskbarView {
    bool listed = false;
    std::set<std::string> states;

    bool hasEntry() const { return listed && !states.contains("_NET_WM_STATE_SKIP_TASKBAR"); }
    bool minimised() const { return states.contains("_NET_WM_STATE_HIDDEN"); }
};

TaskbarView taskbarView(const std::string& display, uint32_t window) {
    TaskbarView view;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto clients = property32(c, root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        view.listed = std::find(clients.begin(), clients.end(), window) != clients.end();
        for (uint32_t atom : property32(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
            auto* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
            if (name != nullptr) {
                view.states.emplace(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
            }
            std::free(name);
        }
    }
    xcb_disconnect(c);
    return view;
}

class ConsoleEndToEndTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        prefix = "console";
        DesktopTest::SetUp();
    }

    void TearDown() override {
        launches.clear();
        DesktopTest::TearDown();
    }

    // The panel sits at the bottom, out of the centred console's way.
    WindowInfo startTray() {
        writeFile(home / ".config/tint2/tint2rc", testing::tint2TrayPanel("bottom"));
        startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, "tint2");
        const auto isPanel = [](const WindowInfo& w) {
            return w.viewable && w.windowClass.compare("tint2", Qt::CaseInsensitive) == 0;
        };
        waitUntil([&] { return find(isPanel).has_value(); }, 30s);
        return find(isPanel).value_or(WindowInfo{});
    }

    // Each launch is a process of its own, all running until the test ends.
    testing::ChildProcess& launch() {
        const auto log = logFile("halvorn-" + std::to_string(launches.size()));
        launches.push_back(std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{HALVORN_EXECUTABLE}, programEnvironment(), testing::ChildOutput::log(log)));
        return *launches.back();
    }

    std::optional<WindowInfo> find(const std::function<bool(const WindowInfo&)>& matches) const {
        return findWindow(matches);
    }

    std::optional<WindowInfo> console(const testing::ChildProcess& process) const {
        return find([&](const WindowInfo& w) {
            return w.viewable && isFrom(w, process) && w.name == QStringLiteral("Halvorn 控制台");
        });
    }

    // Our window embedded in the panel.
    std::optional<WindowInfo> trayIcon(const testing::ChildProcess& process, const WindowInfo& panel) const {
        return find([&](const WindowInfo& w) {
            return w.viewable && !w.topLevel && isFrom(w, process) && panel.geometry.contains(w.geometry.center()) &&
                   w.geometry.width() > 4;
        });
    }

    std::optional<WindowInfo> popover(const testing::ChildProcess& process) const {
        return find([&](const WindowInfo& w) {
            return w.viewable && w.topLevel && isFrom(w, process) && isPopoverSize(w.geometry.size());
        });
    }

    std::vector<std::unique_ptr<testing::ChildProcess>> launches;
};

TEST_F(ConsoleEndToEndTest, ReopeningAfterSwitchingEverythingOffBringsTheConsoleBack) {
    const WindowInfo panel = startTray();
    ASSERT_TRUE(panel.geometry.isValid()) << "tint2 maps its panel";
    testing::ChildProcess& first = launch();

    // First launch: the console and the status item.
    ASSERT_TRUE(waitUntil([&] { return console(first) && trayIcon(first, panel); }, 30s))
        << "the first launch shows the console and the item";
    const WindowInfo window = *console(first);
    EXPECT_EQ(window.geometry.size(), QSize(760, 520));
    EXPECT_TRUE(waitUntil([&] { return activeWindow(display) == window.id; })) << "the console has the focus";
    EXPECT_TRUE(painted(window.geometry));
    save("overview-light", testing::screenshot(display).copy(window.geometry));

    // The quota tab: the last of the four tabs in the sidebar.
    const QPoint quotaTab = window.geometry.topLeft() + QPoint(100, 14 + 10 + 30 + 14 + 3 * (33 + 6) + 16);
    testing::click(display, quotaTab, 1);
    const QImage before = testing::screenshot(display);
    EXPECT_TRUE(waitUntil([&] {
        return testing::changedArea(before, testing::screenshot(display), window.geometry).isValid() ||
               testing::changedArea(testing::screenshot(display), before, window.geometry).isValid();
    }));
    QThread::msleep(300);  // let the tab finish painting
    save("quota-light", testing::screenshot(display).copy(window.geometry));

    // The popover's power button turns both surfaces off; the item leaves the tray.
    const QPoint item = trayIcon(first, panel)->geometry.center();
    testing::click(display, item, 1);
    ASSERT_TRUE(waitUntil([&] { return popover(first).has_value(); }, 30s)) << "a click opens the popover";
    const QRect placed = popover(first)->geometry;
    ASSERT_TRUE(painted(placed));
    testing::click(display, QPoint(placed.right() - 14 - 11, placed.top() + 14 + 11), 1);
    ASSERT_TRUE(waitUntil([&] { return !trayIcon(first, panel) && !popover(first); }, 30s))
        << "the power button removes the item";

    // The console goes away (minimised), and a second launch brings it to the front and ends.
    testing::xdotool(display, {"windowminimize", std::to_string(window.id)});
    ASSERT_TRUE(waitUntil([&] { return !console(first); }, 30s));
    testing::ChildProcess& second = launch();
    ASSERT_TRUE(waitUntil([&] { return second.finished(); }, 30s)) << "the second launch ends";
    EXPECT_EQ(second.exitStatus(), 0);
    ASSERT_TRUE(waitUntil([&] { return console(first).has_value(); }, 30s)) << "the console comes back";
    EXPECT_TRUE(waitUntil([&] { return activeWindow(display) == console(first)->id; }, 30s)) << "and has the focus";
    EXPECT_FALSE(first.finished());
    // The window manager animates the restore; the window is where it was once that is over.
    EXPECT_TRUE(waitUntil([&] { return console(first) && console(first)->geometry == window.geometry; }, 30s));
    const WindowInfo back = *console(first);
    EXPECT_TRUE(painted(back.geometry));
    save("everything-off-light", testing::screenshot(display).copy(back.geometry));

    // "启用状态栏增强" at the bottom of the sidebar brings the item back.
    testing::click(display, QPoint(back.geometry.left() + 102, back.geometry.bottom() - 14 - 10 - 11), 1);
    EXPECT_TRUE(waitUntil([&] { return trayIcon(first, panel).has_value(); }, 30s)) << "the item returns";
    save("item-back", testing::screenshot(display));

    // The console moves when dragged by its background (here the sidebar's empty middle).
    const QPoint grab = back.geometry.topLeft() + QPoint(100, 330);
    testing::xdotool(display, {"mousemove", std::to_string(grab.x()), std::to_string(grab.y()), "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        testing::xdotool(display,
                         {"mousemove", std::to_string(grab.x() - 15 * step), std::to_string(grab.y() + 10 * step)});
    }
    // Released only once the window manager follows the pointer: a release it has not seen the
    // press for yet would end the move before it starts on a busy machine.
    waitUntil([&] { return console(first) && console(first)->geometry.topLeft() != back.geometry.topLeft(); }, 30s);
    testing::xdotool(display, {"mouseup", "1"});
    EXPECT_TRUE(waitUntil(
        [&] {
            return console(first) && console(first)->geometry.topLeft() == back.geometry.topLeft() + QPoint(-60, 40);
        },
        30s))
        << "dragging the background moves the window";

    // A press on a segmented control (the quota tab's "5h Token") and a drag leave it in place.
    const QPoint moved = back.geometry.topLeft() + QPoint(-60, 40);
    const QPoint segment = moved + QPoint(482, 183);
    testing::xdotool(display,
                     {"mousemove", std::to_string(segment.x()), std::to_string(segment.y()), "mousedown", "1"});
    for (int step = 1; step <= 5; ++step) {
        testing::xdotool(
            display, {"mousemove", std::to_string(segment.x() - 20 * step), std::to_string(segment.y() + 10 * step)});
    }
    QThread::msleep(1000);  // time for a window manager's move to follow, were one started
    testing::xdotool(display, {"mouseup", "1"});
    QThread::msleep(500);
    ASSERT_TRUE(console(first).has_value());
    EXPECT_EQ(console(first)->geometry.topLeft(), moved) << "a press on a segment does not drag the window";

    // Ended as a logout ends it: the program quits cleanly with the last change on disk.
    ::kill(first.pid(), SIGTERM);
    ASSERT_TRUE(first.waitForExit(20s)) << "SIGTERM ends the program";
    EXPECT_EQ(first.exitStatus(), 0);
    const std::string text = testing::readFile(home / ".config/halvorn/defaults.json");
    EXPECT_NE(text.find(R"(\"isStatusBarEnabled\":true)"), std::string::npos) << text;
}

// With both surfaces off the console is the only way back: closing it through the window manager
// minimises it, and its taskbar entry stays (hiding it when the console closes is asked for, but
// only holds while a surface is on). A second launch brings it back.
TEST_F(ConsoleEndToEndTest, ClosingWithBothSurfacesOffKeepsTheTaskbarEntry) {
    QuotaSettings settings;
    settings.isStatusBarEnabled = false;
    settings.showFloatingHUD = false;
    settings.hideDockWhenClosed = true;
    nlohmann::json defaults = nlohmann::json::object();
    defaults[std::string(settingsDefaultsKey)] = encodeSettingsDocument(settings);
    writeFile(home / ".config/halvorn/defaults.json", defaults.dump());
    // A taskbar at the bottom, to show a person the entry as a user sees it.
    writeFile(home / ".config/tint2/tint2rc", R"(
panel_items = T
panel_size = 100% 30
panel_position = bottom center horizontal
panel_layer = top
panel_dock = 0
strut_policy = follow_size
background_color = #2b303b 100
panel_background_id = 1
taskbar_mode = single_desktop
task_text = 1
task_icon = 1
task_maximum_size = 200 30
task_font_color = #ffffff 100
task_iconified_font_color = #9aa0aa 100
)");
    startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, "taskbar-tint2");

    testing::ChildProcess& first = launch();
    ASSERT_TRUE(waitUntil([&] { return console(first).has_value(); }, 30s)) << "the console opens";
    const WindowInfo window = *console(first);
    ASSERT_TRUE(waitUntil([&] { return taskbarView(display, window.id).hasEntry(); }, 30s))
        << "the console has a taskbar entry";
    // Closed as a user closes it from the keyboard: openbox's Alt+F4 asks the focused window to
    // close (WM_DELETE_WINDOW), so it waits for the focus first.
    ASSERT_TRUE(waitUntil([&] { return activeWindow(display) == window.id; }, 30s)) << "the console has the focus";
    ASSERT_TRUE(painted(window.geometry));
    save("taskbar-open", testing::screenshot(display));

    testing::xdotool(display, {"key", "alt+F4"});
    ASSERT_TRUE(waitUntil([&] { return !console(first).has_value(); }, 30s)) << "the console leaves the screen";
    EXPECT_TRUE(waitUntil([&] { return taskbarView(display, window.id).minimised(); }, 30s)) << "minimised";
    QThread::msleep(500);  // and it stays so: nothing withdraws the window afterwards
    const TaskbarView closed = taskbarView(display, window.id);
    EXPECT_TRUE(closed.hasEntry()) << "the taskbar entry stays; listed " << closed.listed;
    EXPECT_TRUE(closed.minimised());
    EXPECT_FALSE(first.finished()) << "the program keeps running";
    save("taskbar-closed", testing::screenshot(display));

    testing::ChildProcess& second = launch();
    ASSERT_TRUE(waitUntil([&] { return second.finished(); }, 30s)) << "the second launch ends";
    EXPECT_EQ(second.exitStatus(), 0);
    ASSERT_TRUE(waitUntil([&] { return console(first).has_value(); }, 30s)) << "the console comes back";
    EXPECT_EQ(console(first)->id, window.id) << "the same window";
    EXPECT_TRUE(waitUntil([&] { return !taskbarView(display, window.id).minimised(); }, 30s));
    EXPECT_TRUE(waitUntil([&] { return activeWindow(display) == window.id; }, 30s)) << "and has the focus";
    // Once the window manager's restore animation is over.
    EXPECT_TRUE(waitUntil([&] { return console(first) && console(first)->geometry == window.geometry; }, 30s));
    EXPECT_TRUE(painted(window.geometry));
    save("taskbar-back", testing::screenshot(display));
}

TEST_F(ConsoleEndToEndTest, LaunchesStartedTogetherLeaveOneProcess) {
    std::vector<testing::ChildProcess*> started;
    for (int i = 0; i < 3; ++i) started.push_back(&launch());
    // All but one hand over and end with status 0; one stays with its console.
    const auto running = [&] {
        return std::count_if(started.begin(), started.end(), [](testing::ChildProcess* p) { return !p->finished(); });
    };
    ASSERT_TRUE(waitUntil([&] { return running() == 1; }, 60s)) << running() << " still running";
    for (testing::ChildProcess* p : started) {
        if (p->finished()) {
            EXPECT_EQ(p->exitStatus(), 0);
        }
    }
    testing::ChildProcess* survivor =
        *std::find_if(started.begin(), started.end(), [](testing::ChildProcess* p) { return !p->finished(); });
    EXPECT_TRUE(waitUntil([&] { return console(*survivor).has_value(); }, 30s));
    // Still one a little later: none of the others started a copy of its own.
    QThread::msleep(500);
    EXPECT_EQ(running(), 1);
    EXPECT_EQ(x.managedPids().size(), 1u);
}

// The chips of the apps tab sit on one line near the bottom of the scrolled-down page; between
// them lies the card's own background. Each chip is given by its left and right edges on that line.
struct ChipLine {
    int y = 0;
    std::vector<std::pair<int, int>> chips;

    QPoint centre(size_t i) const { return {(chips[i].first + chips[i].second) / 2, y}; }
};

int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

ChipLine chipLine(const QImage& screen, const QRect& window) {
    // Where the strip lies in the 760 x 520 console once its page is scrolled to the end: 239
    // from the left, its middle 48 above the bottom.
    ChipLine line;
    line.y = window.top() + window.height() - 48;
    const int left = window.left() + 239;
    const int right = window.left() + 239 + 473;
    const QColor background = screen.pixelColor(left - 6, line.y);
    int start = -1;
    int lastInside = -1;
    for (int x = left; x <= right + 1; ++x) {
        const bool inside = x <= right && colourDistance(screen.pixelColor(x, line.y), background) > 15;
        if (inside) {
            if (start < 0) start = x;
            lastInside = x;
        } else if (start >= 0 && x - lastInside > 4) {  // a gap wider than anti-aliased text
            if (lastInside - start > 30) line.chips.emplace_back(start, lastInside);
            start = -1;
        }
    }
    return line;
}

// The active application's chip comes first and is tinted: its fill (left of the icon) differs
// from that of the last chip.
bool firstChipTinted(const QImage& screen, const ChipLine& line) {
    if (line.chips.size() < 2) return false;
    return colourDistance(screen.pixelColor(line.chips.front().first + 3, line.y),
                          screen.pixelColor(line.chips.back().first + 3, line.y)) > 15;
}

// Three X clients on the desktop: the apps tab lists them, a click on a chip makes that client
// the active window while the console stays open, and "刷新列表" drops one that has quit.
TEST_F(ConsoleEndToEndTest, ChipsListTheClientsAndActivateThem) {
    const std::vector<std::string> names{"Alpha", "Bravo", "Charlie"};
    std::vector<std::unique_ptr<testing::ChildProcess>> clients;
    for (const std::string& name : names) {
        clients.push_back(std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{HALVORN_X11_TEST_CLIENT, name, "--icons"}, environment()));
        const pid_t pid = clients.back()->pid();
        ASSERT_TRUE(waitUntil([&] {
            const auto pids = x.managedPids();
            return std::find(pids.begin(), pids.end(), pid) != pids.end();
        })) << name
            << " is managed";
    }
    std::map<uint32_t, std::string> clientWindows;
    for (size_t i = 0; i < names.size(); ++i) {
        const auto window = find([&](const WindowInfo& w) {
            return isFrom(w, *clients[i]) && w.windowClass == QString::fromStdString(names[i]);
        });
        ASSERT_TRUE(window.has_value()) << names[i];
        clientWindows[window->id] = names[i];
    }

    testing::ChildProcess& first = launch();
    ASSERT_TRUE(waitUntil([&] { return console(first).has_value(); }, 30s)) << "the console opens";
    const WindowInfo window = *console(first);
    ASSERT_EQ(window.geometry.size(), QSize(760, 520));
    ASSERT_TRUE(waitUntil([&] { return activeWindow(display) == window.id; })) << "the console has the focus";
    ASSERT_TRUE(painted(window.geometry));

    // The apps tab (third in the sidebar), its page scrolled to the end with the wheel.
    testing::click(display, window.geometry.topLeft() + QPoint(100, 14 + 10 + 30 + 14 + 2 * (33 + 6) + 16), 1);
    const QPoint page = window.geometry.topLeft() + QPoint(480, 200);
    ChipLine chips;
    ASSERT_TRUE(waitUntil(
        [&] {
            testing::xdotool(display, {"mousemove", std::to_string(page.x()), std::to_string(page.y()), "click",
                                       "--repeat", "12", "--delay", "10", "5"});
            chips = chipLine(testing::screenshot(display), window.geometry);
            return chips.chips.size() == 3;
        },
        30s))
        << chips.chips.size() << " chips";
    save("apps-light", testing::screenshot(display).copy(window.geometry));

    // The last chip is the least recently used client: clicking it three times in turn brings
    // each client to the front once, as the list puts the activated one first, tinted.
    std::set<uint32_t> activated;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const uint32_t before = activeWindow(display);
        const auto edgesBefore = chips.chips;
        const auto activatedNew = [&] {
            const uint32_t now = activeWindow(display);
            return now != before && clientWindows.contains(now) && !activated.contains(now);
        };
        // On a busy machine the list may still be settling from the last activation when the
        // click lands; then the last chip is read again and clicked again.
        bool done = false;
        for (int attempt = 0; attempt < 3 && !done; ++attempt) {
            if (attempt > 0) chips = chipLine(testing::screenshot(display), window.geometry);
            if (chips.chips.size() != 3) continue;
            testing::click(display, chips.centre(chips.chips.size() - 1), 1);
            done = waitUntil(activatedNew, 10s);
        }
        ASSERT_TRUE(done || waitUntil(activatedNew, 20s)) << "a click on a chip activates a client not yet activated";
        activated.insert(activeWindow(display));
        EXPECT_TRUE(console(first).has_value()) << "the console stays open";
        ASSERT_TRUE(waitUntil([&] {
            const QImage screen = testing::screenshot(display);
            chips = chipLine(screen, window.geometry);
            // The names differ in width, so the new order shows in the edges.
            return chips.chips.size() == 3 && firstChipTinted(screen, chips) && chips.chips != edgesBefore;
        })) << "the list puts the activated client first";
    }
    EXPECT_EQ(activated.size(), 3u);

    // One client quits; "刷新列表" rebuilds the list without it.
    const pid_t quitting = clients[1]->pid();
    clients[1]->stop();
    ASSERT_TRUE(waitUntil([&] {
        const auto pids = x.managedPids();
        return std::find(pids.begin(), pids.end(), quitting) == pids.end();
    }));
    testing::click(display, window.geometry.topLeft() + QPoint(760 - 77, 520 - 81), 1);
    EXPECT_TRUE(waitUntil([&] { return chipLine(testing::screenshot(display), window.geometry).chips.size() == 2; }))
        << "the quit client's chip is gone";
    EXPECT_TRUE(console(first).has_value());
    save("apps-refreshed-light", testing::screenshot(display).copy(window.geometry));
}

}  // namespace
}  // namespace halvorn
