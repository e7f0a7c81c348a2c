// A quota alert as a real notification daemon shows it: the program under Xvfb with openbox and
// a session bus on which dunst serves org.freedesktop.Notifications. The quota starts calibrated
// at 15 %, so the first snapshot sends one alert; dunst draws it, and a click on it brings back
// the console that was closed. Screenshots are kept in the build folder for a person to look at.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QThread>
#include <nlohmann/json.hpp>

#include "DesktopTest.h"
#include "json/SettingsDocument.h"
#include "model/QuotaSettings.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;
using testing::WindowInfo;
using testing::writeFile;

// Kept on screen until clicked; a left click runs the default action, as on most desktops.
std::string dunstConfig(const std::filesystem::path& icons) {
    return R"([global]
    monitor = 0
    follow = none
    width = 380
    height = 140
    origin = top-right
    offset = 16x16
    frame_width = 1
    frame_color = "#5c6370"
    padding = 12
    horizontal_padding = 12
    font = Noto Sans CJK SC 11
    markup = full
    format = "<b>%s</b>\n%b"
    word_wrap = yes
    icon_position = left
    min_icon_size = 32
    max_icon_size = 48
    enable_recursive_icon_lookup = false
    icon_path = )" +
           icons.string() + R"(
    mouse_left_click = do_action, close_current
    mouse_middle_click = close_current
    mouse_right_click = close_all
    corner_radius = 6
    show_indicators = no
[urgency_low]
    background = "#2b303b"
    foreground = "#eceff4"
    timeout = 0
[urgency_normal]
    background = "#2b303b"
    foreground = "#eceff4"
    timeout = 0
[urgency_critical]
    background = "#3b2b2b"
    foreground = "#ffffff"
    timeout = 0
)";
}

class NotificationEndToEndTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        prefix = "notification";
        DesktopTest::SetUp();
    }

    // The user calibrated the quota at `percent` just now.
    void calibrate(double percent) {
        QuotaSettings settings;
        settings.syncedRemainingPercent = percent;
        settings.syncTimestamp = Instant::now();
        const nlohmann::json defaults{{"com.morvanta.halvorn.settings.v3", encodeSettingsDocument(settings)}};
        writeFile(home / ".config/halvorn/defaults.json", defaults.dump());
    }

    std::optional<WindowInfo> popup() const {
        return findWindow([](const WindowInfo& w) {
            return w.viewable && w.windowClass.compare("dunst", Qt::CaseInsensitive) == 0 && w.geometry.width() > 40;
        });
    }

    std::optional<WindowInfo> console() const {
        return findWindow(
            [&](const WindowInfo& w) { return w.viewable && isOurs(w) && w.name == QStringLiteral("Halvorn 控制台"); });
    }
};

TEST_F(NotificationEndToEndTest, DunstShowsTheAlertAndAClickOpensTheConsole) {
    const auto config = scratch.path() / "dunstrc";
    writeFile(config, dunstConfig(std::filesystem::path(HALVORN_ICON_FOLDER) / "48"));
    startHost({"/usr/bin/dunst", "-config", config}, "dunst");
    ASSERT_TRUE(waitUntil(
        [&] { return testing::serviceOwned(*observer, QStringLiteral("org.freedesktop.Notifications")); }, 30s))
        << "dunst serves the notifications";

    calibrate(15);
    startHalvorn({HALVORN_EXECUTABLE}, programEnvironment());
    ASSERT_TRUE(waitUntil([&] { return popup().has_value(); }, 30s)) << "dunst shows the alert";
    ASSERT_TRUE(waitUntil([&] { return console().has_value(); }, 30s)) << "the launch shows the console";
    // The popup is drawn after it is mapped.
    ASSERT_TRUE(waitUntil([&] { return testing::colourCount(testing::screenshot(display), popup()->geometry) > 12; }));
    QThread::msleep(300);
    const WindowInfo shown = *popup();
    EXPECT_TRUE(shown.geometry.right() > 1024 - 40 && shown.geometry.top() < 40)
        << "at the top right, where the configuration puts it";
    const QImage screen = testing::screenshot(display);
    save("dunst-screen", screen);
    save("dunst-popup", screen.copy(shown.geometry.adjusted(-8, -8, 8, 8)));
    QThread::msleep(1000);
    EXPECT_TRUE(findWindow([](const WindowInfo& w) {
                    return w.viewable && w.windowClass.compare("dunst", Qt::CaseInsensitive) == 0 &&
                           w.geometry.height() > 2 * 140;
                }) == std::nullopt)
        << "one alert at start-up, not a stack";

    // The user closes the console (the window manager's Alt+F4); a click on the alert brings it back.
    testing::xdotool(display, {"windowactivate", "--sync", std::to_string(console()->id)});
    testing::xdotool(display, {"key", "alt+F4"});
    ASSERT_TRUE(waitUntil([&] { return !console(); }, 30s)) << "the console closes";
    testing::click(display, shown.geometry.center(), 1);
    ASSERT_TRUE(waitUntil([&] { return console().has_value(); }, 30s)) << "a click on the alert opens the console";
    EXPECT_TRUE(waitUntil([&] { return !popup(); }, 30s)) << "and closes the alert";
    EXPECT_FALSE(halvorn->finished());
    save("clicked", testing::screenshot(display));
}

}  // namespace
}  // namespace halvorn
