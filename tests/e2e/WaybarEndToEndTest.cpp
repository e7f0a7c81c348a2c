#include "TrayEndToEndTest.h"

namespace halvorn {
namespace {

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

    // The program where the desktop's user may run it: a copy in the scratch folder, with the
    // module it loads beside it, for the build tree may lie where that user cannot enter (as a
    // clone in root's home does).
    std::string programForDesktopUser() {
        const std::filesystem::path built(HALVORN_EXECUTABLE);
        const std::filesystem::path folder = scratch.path() / "bin";
        std::filesystem::create_directories(folder);
        for (const auto& name : {built.filename().string(), std::string("halvorn-interactive.so")}) {
            std::filesystem::copy_file(built.parent_path() / name, folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::permissions(folder / name, std::filesystem::perms(0755));
        }
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        return (folder / built.filename()).string();
    }

    // The program as a user starts it: no X display, no platform asked for; returns once its item
    // has registered.
    void startProgramWithoutX() {
        auto environment = waylandEnvironment();
        environment["HOME"] = home.string();
        environment["XDG_CONFIG_HOME"] = (home / ".config").string();
        startHalvorn({"/usr/bin/env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", HALVORN_EXECUTABLE}, environment);
        ASSERT_TRUE(waitUntil([&] { return testing::itemRegistered(*observer, itemService()); }, 60s))
            << "the item registers; see " << logFile("halvorn");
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

    ASSERT_NO_FATAL_FAILURE(startProgramWithoutX());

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
    const std::string program = programForDesktopUser();
    // Each level its own colour, so the screenshot tells which class the module took.
    ASSERT_NO_FATAL_FAILURE(startBar(std::string(R"({"layer": "top", "position": "top", "height": 30,
 "modules-right": ["custom/halvorn", "tray"],
 "custom/halvorn": {"exec": ")") + program +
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

    startHalvorn(asDesktopUser({"/usr/bin/env", "-u", "QT_QPA_PLATFORM", program}), waylandEnvironment());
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

// Waybar restarted while the program runs (a crash, an update, a new configuration): its tray
// runs a new watcher, with which the item registers again at once, and shows the item.
TEST_F(WaybarEndToEndTest, ARestartedBarShowsTheItemAgain) {
    prefix = "waybar-restart";
    desktopHome = scratch.path() / "desktop";
    ASSERT_NO_FATAL_FAILURE(startBar(R"({"layer": "top", "position": "top", "height": 30, "modules-right": ["tray"],
 "tray": {"icon-size": 22, "spacing": 8}})",
                                     ""));
    ASSERT_NO_FATAL_FAILURE(startProgramWithoutX());

    hosts.back()->stop();
    ASSERT_TRUE(waitUntil([&] { return !testing::serviceOwned(*observer, testing::watcherService); }, 30s))
        << "the bar's tray is gone";
    startHost(asDesktopUser({"/usr/bin/waybar"}), waylandEnvironment(), "waybar-again");
    expectItemBack([&] { return testing::serviceOwned(*observer, testing::watcherService); },
                   [&] { return testing::itemRegistered(*observer, itemService()); });

    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = grab("item");
            const QRect ring = ringArea(shot, QRect(0, 0, shot.width(), 30));
            return ring.width() >= 8 && ring.height() >= 8;
        },
        30s))
        << "the new bar draws the ring";
    save("bar", shot.copy(QRect(0, 0, shot.width(), 40)));
    EXPECT_FALSE(halvorn->finished());
}

}  // namespace
}  // namespace halvorn
