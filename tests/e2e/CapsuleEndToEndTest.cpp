// The capsule of the real program on a real desktop: Xvfb, openbox and tint2 reserving the top 30
// pixels, once without and once with a compositing manager. It must open 16/10 from the top-right
// corner of the usable area, remember where it is dragged, keep its top-right corner when it
// grows, stay above a raised window, leave the active window active when clicked, show no box
// around the capsule and an edge (and, composited, a shadow) over a white window, and follow a
// compositing manager that starts or quits. The popover, on the same desktop, shows its edge over
// a white window too. Screenshots of each step are kept in the build folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "DesktopTest.h"
#include "json/SettingsDocument.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;
using testing::WindowInfo;
using testing::writeFile;

constexpr const char* anchorX = "com.morvanta.halvorn.hud.v3.topRightX";
constexpr const char* anchorY = "com.morvanta.halvorn.hud.v3.topRightY";
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr int panelHeight = 30;

class CapsuleEndToEndTest : public testing::DesktopTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        prefix = GetParam() ? "capsule-composited" : "capsule-plain";
        ASSERT_NO_FATAL_FAILURE(DesktopTest::SetUp());
        writeFile(home / "tint2rc", R"(
panel_items = TS
panel_size = 100% 30
panel_position = top center horizontal
panel_layer = top
panel_dock = 0
strut_policy = follow_size
background_color = #2b303b 100
rounded = 0
border_width = 0
panel_background_id = 1
taskbar_mode = single_desktop
systray_icon_size = 22
systray_padding = 4 2 4
)");
        startHost({"/usr/bin/tint2", "-c", (home / "tint2rc").string()}, "tint2");
        ASSERT_TRUE(waitUntil([&] { return workArea().top() == panelHeight; }, 20s)) << "tint2 reserves its strut";
        if (GetParam()) {
            compositor = &startHost({"/usr/bin/xcompmgr"}, "xcompmgr");
            std::this_thread::sleep_for(1s);  // it takes the selection as it starts
        }
        // A light normal window under the capsule's corner: a dark box would show against it.
        startHost(
            {"/usr/bin/xlogo", "-bg", "white", "-fg", "#e8e8e8", "-geometry", "700x300+320+20", "-xrm", "*input: true"},
            "xlogo");
        ASSERT_TRUE(waitUntil([&] { return window("xlogo").has_value(); }, 30s));
    }

    std::string xprop(const std::vector<std::string>& arguments) const {
        return testing::runProgram("/usr/bin/xprop", arguments, {{"DISPLAY", display}}, scratch.path(), 30s).out;
    }

    // The usable area the window manager publishes.
    QRect workArea() const {
        const std::string out = xprop({"-root", "_NET_WORKAREA"});
        int x0 = 0, y0 = 0, w = 0, h = 0;
        const auto equals = out.find('=');
        if (equals == std::string::npos ||
            std::sscanf(out.c_str() + equals + 1, " %d, %d, %d, %d", &x0, &y0, &w, &h) != 4)
            return {};
        return {x0, y0, w, h};
    }

    testing::ChildProcess* compositor = nullptr;

    uint32_t activeWindow() const { return testing::activeWindow(display); }

    std::string xwininfo(uint32_t id, bool shape = false) const {
        std::vector<std::string> arguments = {"-id", std::to_string(id)};
        if (shape) arguments.insert(arguments.begin(), "-shape");
        return testing::runProgram("/usr/bin/xwininfo", arguments, {{"DISPLAY", display}}, scratch.path(), 30s).out;
    }
    // A 32-bit (blended) window without a bounding shape under a compositor; a 24-bit one cut to
    // its shape without.
    void expectWindowKind(uint32_t id, bool composited, bool shapedWithout, const std::string& what) {
        const std::string info = xwininfo(id);
        EXPECT_NE(info.find(composited ? "Depth: 32" : "Depth: 24"), std::string::npos) << what << info;
        const bool shaped = xwininfo(id, true).find("No window shape defined") == std::string::npos;
        EXPECT_EQ(shaped, !composited && shapedWithout) << what << ": shaped " << shaped;
    }

    // The capsule's outline on the light window below: the hairline at its top edge stands out,
    // and under a compositor the margin right above and below holds the shadow.
    void expectEdge(const WindowInfo& shown, const std::string& step, bool composited) {
        const QRect g = shown.geometry;
        const QRect capsule = g.adjusted(9, 9, -9, -9);
        const int x = capsule.center().x();
        QImage image;
        waitUntil(
            [&] {
                image = testing::screenshot(display);
                return image.pixelColor(x, capsule.top()).lightness() < 225;
            },
            30s);
        save(step, image);
        const QColor clear = image.pixelColor(g.topLeft() + QPoint(1, 1));
        EXPECT_LT(image.pixelColor(x, capsule.top()).lightness(), 225) << step << ": the hairline on top";
        EXPECT_LT(image.pixelColor(x, capsule.bottom()).lightness(), 225) << step << ": the hairline below";
        const int above = image.pixelColor(x, capsule.top() - 1).lightness();
        const int below = image.pixelColor(x, capsule.bottom() + 2).lightness();
        if (composited) {
            EXPECT_LT(below, clear.lightness() - 12) << step << ": a shadow under the capsule";
            EXPECT_LT(above, clear.lightness() - 3) << step << ": fainter above it";
        } else {
            EXPECT_EQ(image.pixelColor(x, capsule.top() - 1), image.pixelColor(x, capsule.top() - 4))
                << step << ": the window below, cut at the capsule's edge";
        }
    }

    // Our window embedded in tint2's tray.
    std::optional<WindowInfo> trayIcon() const {
        for (const auto& w : testing::listWindows(display)) {
            if (halvorn && w.pid == static_cast<uint32_t>(halvorn->pid()) && !w.topLevel && w.viewable &&
                w.geometry.bottom() < panelHeight && w.geometry.width() > 4)
                return w;
        }
        return std::nullopt;
    }

    std::optional<WindowInfo> window(const QString& windowClass) const {
        for (const auto& w : testing::listWindows(display)) {
            if (w.viewable && w.windowClass.compare(windowClass, Qt::CaseInsensitive) == 0 && w.geometry.width() > 20)
                return w;
        }
        return std::nullopt;
    }

    std::optional<WindowInfo> capsule() const {
        for (const auto& w : testing::listWindows(display)) {
            if (halvorn && w.viewable && w.pid == static_cast<uint32_t>(halvorn->pid()) && w.name == "Halvorn" &&
                w.geometry.height() == 54)
                return w;
        }
        return std::nullopt;
    }

    void writeDefaults(const QuotaSettings& settings, std::optional<std::pair<double, double>> anchor) {
        nlohmann::json defaults = nlohmann::json::object();
        defaults[std::string(settingsDefaultsKey)] = encodeSettingsDocument(settings);
        if (anchor) {
            defaults[anchorX] = anchor->first;
            defaults[anchorY] = anchor->second;
        }
        writeFile(home / ".config/halvorn/defaults.json", defaults.dump());
    }

    nlohmann::json defaults() const {
        return nlohmann::json::parse(testing::readFile(home / ".config/halvorn/defaults.json"), nullptr, false);
    }

    WindowInfo launch() {
        startHalvorn({HALVORN_EXECUTABLE}, programEnvironment());
        std::optional<WindowInfo> shown;
        const bool appeared = waitUntil(
            [&] {
                shown = capsule();
                return shown && testing::colourCount(testing::screenshot(display), shown->geometry) > 12;
            },
            30s);
        EXPECT_TRUE(appeared) << "the capsule shows";
        // The console opens at every launch; minimised, so the capsule is judged against the
        // windows and the desktop around it.
        if (const std::optional<bool> gone = minimiseConsole()) {
            EXPECT_TRUE(*gone) << "the console goes out of the way";
        }
        return shown.value_or(WindowInfo{});
    }

    // Minimises the console once it shows; whether it went, or nothing when it never showed.
    std::optional<bool> minimiseConsole() {
        const auto console = [&]() -> std::optional<WindowInfo> {
            for (const auto& w : testing::listWindows(display)) {
                if (w.viewable && w.pid == static_cast<uint32_t>(halvorn->pid()) &&
                    w.name == QStringLiteral("Halvorn 控制台"))
                    return w;
            }
            return std::nullopt;
        };
        if (!waitUntil([&] { return console().has_value(); }, 30s)) return std::nullopt;
        testing::xdotool(display, {"windowminimize", std::to_string(console()->id)});
        return waitUntil([&] { return !console().has_value(); }, 30s);
    }

    // The capsule's corner pixel against the window below: the same colour (light), not a box.
    void expectNoBox(const WindowInfo& shown, const std::string& step) {
        const QRect g = shown.geometry;
        // A compositor repaints a little after the windows change (slowly under sanitizers): the
        // screen is read again until the corners are light, and judged as it is then.
        QImage image;
        waitUntil(
            [&] {
                image = testing::screenshot(display);
                for (const QPoint corner : {g.topLeft() + QPoint(1, 1), g.bottomRight() - QPoint(1, 1)}) {
                    if (image.pixelColor(corner).lightness() <= 200) return false;
                }
                return true;
            },
            30s);
        save(step, image);
        for (const QPoint corner : {g.topLeft() + QPoint(1, 1), g.bottomRight() - QPoint(1, 1)}) {
            const QColor c = image.pixelColor(corner);
            EXPECT_GT(c.lightness(), 200)
                << step << ": a dark pixel at " << corner.x() << "," << corner.y() << " around the capsule";
        }
        EXPECT_GT(testing::colourCount(image, g.adjusted(12, 12, -12, -12)), 12) << step << ": the capsule is drawn";
    }
};

TEST_P(CapsuleEndToEndTest, PlacedDraggedGrownAndKeptAbove) {
    QuotaSettings settings;
    settings.showFloatingHUD = true;
    settings.quotaBarFormat = QuotaBarFormat::both;  // 28 + 24 + 88 + 44 = 184 wide
    settings.showResourcesInBar = false;
    settings.showRunningAppsInBar = false;
    writeDefaults(settings, std::nullopt);

    // First launch: 16 from the right edge, 10 below the panel.
    WindowInfo shown = launch();
    EXPECT_EQ(shown.geometry, QRect(screenWidth - 16 - 184, panelHeight + 10, 184, 54));
    expectNoBox(shown, "first-launch");
    EXPECT_FALSE(defaults().contains(anchorX)) << "the program's own placement is not saved";
    // Translucent (a 32-bit window, whole, its edge antialiased) exactly when a compositing
    // manager runs; otherwise cut to the capsule's shape.
    expectWindowKind(shown.id, GetParam(), true, "the capsule");
    expectEdge(shown, "edge-over-white", GetParam());
    EXPECT_NE(xprop({"-id", std::to_string(shown.id), "_NET_WM_STATE"}).find("_NET_WM_STATE_SKIP_TASKBAR"),
              std::string::npos);

    // Stays above a normal window that is raised and activated.
    const WindowInfo other = *window("xlogo");
    testing::xdotool(display, {"windowactivate", std::to_string(other.id)});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == other.id; }, 30s))
        << "xlogo is active: " << xprop({"-root", "_NET_ACTIVE_WINDOW"}) << " vs " << other.id;
    testing::xdotool(display, {"windowraise", std::to_string(other.id)});
    // Openbox keeps windows with the above state over normal ones: last in the stacking list.
    const auto stackedAbove = [&] {
        const std::string stacking = xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
        const auto position = [&](uint32_t id) { return stacking.find(QString::asprintf("0x%x", id).toStdString()); };
        return position(shown.id) != std::string::npos && position(other.id) != std::string::npos &&
               position(shown.id) > position(other.id);
    };
    EXPECT_TRUE(waitUntil(stackedAbove, 30s)) << xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
    expectNoBox(shown, "above-raised-window");

    // A click on the capsule's background leaves xlogo active.
    const QPoint background(shown.geometry.left() + 9 + 4, shown.geometry.center().y());
    testing::click(display, background, 1);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(activeWindow(), other.id) << "clicking the capsule does not take the focus";

    // A drag writes both keys: the new top-right corner, y counted up from the screen's bottom.
    const QPoint grip(shown.geometry.left() + 60, shown.geometry.center().y());
    testing::xdotool(display, {"mousemove", std::to_string(grip.x()), std::to_string(grip.y())});
    testing::xdotool(display, {"mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        testing::xdotool(display,
                         {"mousemove", std::to_string(grip.x() - 30 * step), std::to_string(grip.y() + 25 * step)});
        std::this_thread::sleep_for(50ms);
    }
    testing::xdotool(display, {"mouseup", "1"});
    QRect dragged;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto now = capsule();
            if (!now || now->geometry.topLeft() == shown.geometry.topLeft()) return false;
            dragged = now->geometry;
            const nlohmann::json d = defaults();
            return d.contains(anchorX) && d.contains(anchorY) &&
                   d[anchorX].get<double>() == dragged.left() + dragged.width() &&
                   d[anchorY].get<double>() == screenHeight - dragged.top();
        },
        30s))
        << "the drag moves the capsule and saves its corner; now at " << capsule().value_or(WindowInfo{}).geometry.x()
        << "," << capsule().value_or(WindowInfo{}).geometry.y() << ", saved " << defaults().dump();
    EXPECT_LT(dragged.left(), shown.geometry.left() - 200);

    // Later syncs (the resources are sampled every few seconds) leave it there.
    std::this_thread::sleep_for(4s);
    ASSERT_TRUE(capsule());
    EXPECT_EQ(capsule()->geometry, dragged);
    expectNoBox(*capsule(), "dragged");

    // The window manager's own move of it (openbox moves any window dragged with Alt held; the
    // press never reaches the program) is saved too, once the button is up.
    const QPoint handle(dragged.left() + 60, dragged.center().y());
    testing::xdotool(display, {"mousemove", std::to_string(handle.x()), std::to_string(handle.y())});
    testing::xdotool(display, {"keydown", "alt", "mousedown", "1"});
    for (int step = 1; step <= 6; ++step) {
        testing::xdotool(display,
                         {"mousemove", std::to_string(handle.x() + 20 * step), std::to_string(handle.y() - 15 * step)});
        std::this_thread::sleep_for(50ms);
    }
    // Released only once the window manager follows the pointer.
    waitUntil([&] { return capsule() && capsule()->geometry.topLeft() != dragged.topLeft(); }, 30s);
    const nlohmann::json whileHeld = defaults();
    testing::xdotool(display, {"mouseup", "1", "keyup", "alt"});
    EXPECT_EQ(whileHeld[anchorX].get<double>(), dragged.left() + dragged.width()) << "nothing saved while held";
    QRect moved;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto now = capsule();
            if (!now || now->geometry.topLeft() == dragged.topLeft()) return false;
            moved = now->geometry;
            const nlohmann::json d = defaults();
            return d[anchorX].get<double>() == moved.left() + moved.width() &&
                   d[anchorY].get<double>() == screenHeight - moved.top();
        },
        30s))
        << "the window manager's move saves the corner; now at " << capsule().value_or(WindowInfo{}).geometry.x() << ","
        << capsule().value_or(WindowInfo{}).geometry.y() << " from " << dragged.x() << "," << dragged.y() << ", saved "
        << defaults()[anchorX] << "," << defaults()[anchorY];
    EXPECT_EQ(moved.topLeft(), dragged.topLeft() + QPoint(120, -90));
    dragged = moved;

    // With the resources on it is 84 wider, grown to the left: the top-right corner stays.
    const auto saved = std::make_pair(defaults()[anchorX].get<double>(), defaults()[anchorY].get<double>());
    settings.showResourcesInBar = true;
    writeDefaults(settings, saved);
    shown = launch();
    EXPECT_EQ(shown.geometry.width(), 184 + 84);
    EXPECT_EQ(shown.geometry.right(), dragged.right());
    EXPECT_EQ(shown.geometry.top(), dragged.top());
    expectNoBox(shown, "resources-on");
}

// The tray's quick menu hides the capsule and shows it again where it was.
TEST_P(CapsuleEndToEndTest, QuickMenuHidesAndShowsIt) {
    QuotaSettings settings;
    settings.showFloatingHUD = true;
    writeDefaults(settings, std::make_pair(700.0, 500.0));
    const WindowInfo shown = launch();
    EXPECT_EQ(shown.geometry.topRight(), QPoint(699, screenHeight - 500));

    // The fallback tray icon sits in tint2's tray at the right end of the panel.
    std::optional<WindowInfo> icon;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& w : testing::listWindows(display)) {
                if (w.pid == static_cast<uint32_t>(halvorn->pid()) && !w.topLevel && w.viewable &&
                    w.geometry.bottom() < panelHeight && w.geometry.width() > 4) {
                    icon = w;
                    return true;
                }
            }
            return false;
        },
        30s))
        << "the tray icon is embedded in tint2; the program's windows:" << [&] {
               std::string ours;
               for (const auto& w : testing::listWindows(display)) {
                   if (w.pid != static_cast<uint32_t>(halvorn->pid())) continue;
                   ours += QStringLiteral(" [%1 %2,%3 %4x%5%6%7]")
                               .arg(w.name)
                               .arg(w.geometry.x())
                               .arg(w.geometry.y())
                               .arg(w.geometry.width())
                               .arg(w.geometry.height())
                               .arg(w.viewable ? " viewable" : "")
                               .arg(w.topLevel ? " top" : "")
                               .toStdString();
               }
               save("tray-missing", testing::screenshot(display));
               return ours;
           }();

    const auto menuOpen = [&] {
        for (const auto& w : testing::listWindows(display)) {
            if (w.pid == static_cast<uint32_t>(halvorn->pid()) && w.topLevel && w.viewable && w.overrideRedirect &&
                w.geometry.height() > 60)
                return true;
        }
        return false;
    };
    const auto toggleFromMenu = [&] {
        // A click that reaches the tray before the icon is ready is lost on a busy machine: the
        // icon is looked up again and clicked again.
        bool menuShown = false;
        for (int attempt = 0; attempt < 3 && !menuShown; ++attempt) {
            for (const auto& w : testing::listWindows(display)) {
                if (w.pid == static_cast<uint32_t>(halvorn->pid()) && !w.topLevel && w.viewable &&
                    w.geometry.bottom() < panelHeight && w.geometry.width() > 4)
                    icon = w;
            }
            testing::click(display, icon->geometry.center(), 3);
            menuShown = waitUntil(menuOpen, 10s);
        }
        ASSERT_TRUE(menuShown) << "a right click opens the quick menu";
        save("quick-menu", testing::screenshot(display));
        // The second item shows or hides the capsule.
        testing::xdotool(display, {"key", "--delay", "150", "Down", "Down", "Return"});
    };
    toggleFromMenu();
    EXPECT_TRUE(waitUntil([&] { return !capsule(); }, 30s)) << "the menu hides the capsule";
    toggleFromMenu();
    ASSERT_TRUE(waitUntil([&] { return capsule().has_value(); }, 30s)) << "and shows it again";
    EXPECT_EQ(capsule()->geometry, shown.geometry) << "where it was";
}

// A compositing manager that starts (or quits) while the program runs: the capsule is made again
// for it, in the same place, without a box round it.
TEST_P(CapsuleEndToEndTest, FollowsTheCompositorStartingAndStopping) {
    QuotaSettings settings;
    settings.showFloatingHUD = true;
    settings.showRunningAppsInBar = false;
    writeDefaults(settings, std::nullopt);
    const WindowInfo shown = launch();
    expectWindowKind(shown.id, GetParam(), true, "before");

    const bool composited = !GetParam();
    if (composited) {
        startHost({"/usr/bin/xcompmgr"}, "xcompmgr-later");
    } else {
        compositor->stop();
    }
    std::optional<WindowInfo> remade;
    ASSERT_TRUE(waitUntil(
        [&] {
            remade = capsule();
            return remade && remade->id != shown.id;
        },
        30s))
        << "a new capsule window for the " << (composited ? "compositor" : "plain desktop");
    EXPECT_EQ(remade->geometry, shown.geometry) << "where it was";
    expectWindowKind(remade->id, composited, true, "after");
    expectNoBox(*remade, composited ? "compositor-started" : "compositor-stopped");
    expectEdge(*remade, composited ? "compositor-started-edge" : "compositor-stopped-edge", composited);
}

// The popover over a white window: its hairline edge shows, and under a compositor its corners
// are round (the window's corner is clear) and a shadow falls round it; the content keeps its
// size.
TEST_P(CapsuleEndToEndTest, PopoverShowsItsEdgeOverAWhiteWindow) {
    QuotaSettings settings;
    settings.showFloatingHUD = false;
    writeDefaults(settings, std::nullopt);
    startHost({"/usr/bin/xlogo", "-bg", "white", "-fg", "white", "-geometry", "1024x738+0+30"}, "white");
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& w : testing::listWindows(display)) {
                if (w.viewable && w.windowClass.compare("xlogo", Qt::CaseInsensitive) == 0 && w.geometry.width() > 1000)
                    return true;
            }
            return false;
        },
        30s));
    startHalvorn({HALVORN_EXECUTABLE}, programEnvironment());
    ASSERT_TRUE(waitUntil([&] { return trayIcon().has_value(); }, 30s)) << "the tray icon is embedded in tint2";
    // The console opens at every launch: out of the way first.
    minimiseConsole();
    const QMargins margins = GetParam() ? popoverShadowMargins() : QMargins();
    const QSize windowSize = QSize(352, 488).grownBy(margins);
    const auto popover = [&]() -> std::optional<WindowInfo> {
        for (const auto& w : testing::listWindows(display)) {
            if (w.viewable && w.topLevel && w.pid == static_cast<uint32_t>(halvorn->pid()) &&
                w.geometry.size() == windowSize)
                return w;
        }
        return std::nullopt;
    };
    // A click that reaches the tray before the icon is ready is lost on a busy machine.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        testing::click(display, trayIcon()->geometry.center(), 1);
        opened = waitUntil([&] { return popover().has_value(); }, 10s);
    }
    ASSERT_TRUE(opened) << "a click on the tray icon opens the popover, " << windowSize.width() << " x "
                        << windowSize.height();
    const WindowInfo shown = *popover();
    expectWindowKind(shown.id, GetParam(), false, "the popover");
    const QRect content = shown.geometry.marginsRemoved(margins);
    const int y = content.center().y();
    QImage image;
    waitUntil(
        [&] {
            image = testing::screenshot(display);
            return testing::colourCount(image, content) > 12 && image.pixelColor(content.left(), y).lightness() <
                                                                    image.pixelColor(content.left() + 3, y).lightness();
        },
        30s);
    save("popover-over-white", image);
    const int edge = image.pixelColor(content.left(), y).lightness();
    EXPECT_LT(edge, image.pixelColor(content.left() + 3, y).lightness() - 15) << "the hairline on its left";
    EXPECT_LT(image.pixelColor(content.center().x(), content.bottom()).lightness(), 225) << "and at its foot";
    const int outside = image.pixelColor(content.left() - 2, y).lightness();
    if (GetParam()) {
        EXPECT_LT(outside, 245) << "a shadow beside it";
        EXPECT_LT(image.pixelColor(content.center().x(), content.bottom() + 3).lightness(), outside)
            << "deeper below it";
        EXPECT_GT(image.pixelColor(content.bottomLeft()).lightness(), edge + 10)
            << "a rounded corner: no hairline at the content's very corner";
    } else {
        EXPECT_GT(outside, 250) << "the white window beside it";
    }
    testing::xdotool(display, {"key", "Escape"});
}

INSTANTIATE_TEST_SUITE_P(Compositing, CapsuleEndToEndTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

}  // namespace
}  // namespace halvorn
