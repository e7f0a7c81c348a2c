// The installed program as a desktop starts it: the build tree installed into a prefix, started
// with its desktop entry's Exec line found on PATH, on Xvfb with tint2's tray. The item must be
// embedded in the tray, and launch at login, switched on in its console, must start that
// installed copy. The screenshots are kept in the build folder for a person to look at.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "DesktopTest.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::readFile;
using testing::waitUntil;
using testing::WindowInfo;
using testing::writeFile;

// The value of `key` in the main group of a desktop entry, or nothing.
std::optional<std::string> entryValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') inMainGroup = line == "[Desktop Entry]";
        if (inMainGroup && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

// Where a launcher finds `name`: the first folder on `path` that holds an executable of that name.
std::filesystem::path findOnPath(const std::string& name, const std::string& path) {
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const auto candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

class InstalledEndToEndTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        prefix = "installed";
        DesktopTest::SetUp();
    }
};

TEST_F(InstalledEndToEndTest, DesktopEntryStartsTheInstalledProgramIntoTheTray) {
    const auto installed = scratch.path() / "prefix";
    const auto install = testing::runProgram(
        "/usr/bin/env", {"cmake", "--install", HALVORN_BUILD_FOLDER, "--prefix", installed.string()}, {},
        scratch.path());
    ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

    const std::string entry = readFile(installed / "share/applications/org.halvorn.Halvorn.desktop");
    const auto exec = entryValue(entry, "Exec");
    ASSERT_TRUE(exec) << entry;
    ASSERT_EQ(*exec, "halvorn") << "a bare name, found on PATH, with no arguments";
    const std::string path = (installed / "bin").string() + ":/usr/bin:/bin";
    const auto program = findOnPath(*exec, path);
    ASSERT_EQ(program, installed / "bin/halvorn");

    auto environment = this->environment();
    environment["XDG_DATA_DIRS"] = (installed / "share").string() + ":/usr/share";
    environment["PATH"] = path;
    // As a desktop session leaves it: the program picks X11 itself.
    environment["QT_QPA_PLATFORM"] = "";

    writeFile(home / ".config/tint2/tint2rc",
              "panel_items = S\npanel_size = 100% 30\npanel_position = top center horizontal\n"
              "background_color = #2b303b 100\nsystray_icon_size = 22\nwm_menu = 0\npanel_dock = 0\n");
    startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, environment, "tint2");
    const auto isPanel = [](const WindowInfo& w) {
        return w.viewable && w.windowClass.compare("tint2", Qt::CaseInsensitive) == 0;
    };
    std::optional<WindowInfo> panel;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& w : testing::listWindows(display))
            if (isPanel(w)) panel = w;
        return panel.has_value();
    })) << "tint2 maps its panel";

    startHalvorn({program.string()}, environment);
    std::optional<WindowInfo> icon;
    const bool embedded = waitUntil([&] {
        for (const auto& w : testing::listWindows(display)) {
            if (w.pid != static_cast<uint32_t>(halvorn->pid()) || w.topLevel || !w.viewable) continue;
            if (panel->geometry.contains(w.geometry.center()) && w.geometry.width() > 4) icon = w;
        }
        return icon.has_value();
    });
    if (!embedded) save("missing", testing::screenshot(display));
    ASSERT_TRUE(embedded) << "the installed program's item is embedded in the tray";
    EXPECT_TRUE(waitUntil([&] { return testing::colourCount(testing::screenshot(display), icon->geometry) > 12; }))
        << "and painted";
    save("panel", testing::screenshot(display).copy(panel->geometry));
    EXPECT_TRUE(halvorn->running());

    // Launch at login, switched on in the console, names the copy that is running.
    std::optional<WindowInfo> console;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& w : testing::listWindows(display))
            if (w.viewable && w.pid == static_cast<uint32_t>(halvorn->pid()) &&
                w.name == QStringLiteral("Halvorn 控制台"))
                console = w;
        return console.has_value();
    })) << "the console opens at launch";
    const QRect window = console->geometry;
    // Its switch is the last but one of the overview (the quota alerts' comes last): scrolled to
    // the end, the second lowest in the column of switches at the right.
    testing::xdotool(display, {"mousemove", std::to_string(window.left() + 470), std::to_string(window.top() + 340),
                               "click", "--repeat", "30", "--delay", "20", "5"});
    std::optional<int> switchY;
    ASSERT_TRUE(waitUntil([&] {
        const QImage image = testing::screenshot(display);
        const auto differs = [&](int x, int y) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = image.pixelColor(window.left() + 640, y);
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 40;
        };
        // The lowest switch at or above `from`: its top and bottom rows.
        const auto switchAbove = [&](int from) -> std::optional<std::pair<int, int>> {
            for (int y = from; y > window.top() + 300; --y) {
                for (int x = window.left() + 680; x <= window.left() + 705; ++x) {
                    if (differs(x, y)) {
                        int top = y;
                        while (top > window.top() + 300 && differs(x, top - 1)) --top;
                        return std::pair{top, y};
                    }
                }
            }
            return std::nullopt;
        };
        const auto last = switchAbove(window.bottom() - 12);
        const auto launch = last ? switchAbove(last->first - 4) : std::nullopt;
        if (!launch) return false;
        switchY = (launch->first + launch->second) / 2;
        return true;
    })) << "the launch-at-login switch shows";
    testing::click(display, QPoint(window.left() + 692, *switchY), 1);
    const auto autostart = home / ".config/autostart/halvorn.desktop";
    const bool written = waitUntil([&] { return std::filesystem::exists(autostart); }, 30s);
    save("console", testing::screenshot(display).copy(window));
    ASSERT_TRUE(written) << "the switch writes the autostart entry";
    EXPECT_EQ(entryValue(readFile(autostart), "Exec"), "\"" + program.string() + "\"") << readFile(autostart);
    const auto validate =
        testing::runProgram("/usr/bin/desktop-file-validate", {autostart.string()}, {}, scratch.path());
    EXPECT_EQ(validate.exitStatus, 0) << validate.out << validate.err;
}

}  // namespace
}  // namespace halvorn
