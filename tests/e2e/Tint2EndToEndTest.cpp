#include "TrayEndToEndTest.h"

namespace halvorn {
namespace {

// tint2 is an XEmbed tray and runs no StatusNotifierWatcher: the fallback icon is embedded.
class Tint2EndToEndTest : public TrayEndToEndTest {
protected:
    // The selection an XEmbed tray of the first screen owns.
    static constexpr const char* trayManagerSelection = "_NET_SYSTEM_TRAY_S0";

    // Starts tint2 with one dark tray panel along the top, its output in the log `name`.
    void startPanel(const std::string& name) {
        writeFile(home / ".config/tint2/tint2rc", testing::tint2TrayPanel("top"));
        startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, name);
    }

    // The panel once it is mapped.
    std::optional<WindowInfo> panel() const {
        return viewable([](const WindowInfo& w) { return w.windowClass.compare("tint2", Qt::CaseInsensitive) == 0; });
    }

    // Our icon window, embedded in the panel: a mapped child inside it, not a window on the root.
    std::optional<WindowInfo> embeddedIcon() const {
        const std::optional<WindowInfo> bar = panel();
        if (!bar) return std::nullopt;
        return viewable([&](const WindowInfo& w) {
            return isOurs(w) && !w.topLevel && bar->geometry.contains(w.geometry.center()) && w.geometry.width() > 4;
        });
    }
};

TEST_F(Tint2EndToEndTest, ShowsTheFallbackIcon) {
    prefix = "tint2";
    startPanel("panel");
    ASSERT_TRUE(waitUntil([&] { return panel().has_value(); }, 30s)) << "tint2 maps its panel";
    const WindowInfo bar = *panel();

    startHalvorn();
    std::optional<WindowInfo> icon;
    const bool embedded = waitUntil([&] { return (icon = embeddedIcon()).has_value(); }, 30s);
    ASSERT_TRUE(embedded) << "the item is embedded in tint2's tray";
    EXPECT_FALSE(testing::serviceOwned(*observer, testing::watcherService)) << "XEmbed only";
    EXPECT_TRUE(painted(icon));
    // A dark bar that sets no tray colours: the icon reads the bar's pixels around it.
    expectLegibleOnBar([&] { return testing::screenshot(display); }, bar.geometry, icon->geometry);
    save("panel", testing::screenshot(display).copy(bar.geometry.adjusted(0, 0, 0, 40)));

    // A square cell shows no figures: the tooltip carries them, as `--status` words them.
    testing::xdotool(display, {"mousemove", std::to_string(icon->geometry.center().x()),
                               std::to_string(icon->geometry.center().y())});
    const auto tip = [&] {
        return viewable([&](const WindowInfo& w) {
            return w.topLevel && isOurs(w) && w.overrideRedirect && w.geometry.top() >= bar.geometry.bottom();
        });
    };
    ASSERT_TRUE(waitUntil([&] { return tip().has_value(); }, 30s)) << "hovering shows the tooltip";
    EXPECT_TRUE(painted(tip()));
    EXPECT_GE(tip()->geometry.height(), 3 * 12) << "lines: the hint, the figures, the time to the limit";
    save("tooltip", testing::screenshot(display).copy(bar.geometry.united(tip()->geometry).adjusted(0, 0, 0, 8)));
    testing::xdotool(display, {"mousemove", "1000", "740"});
    EXPECT_TRUE(waitUntil([&] { return !tip(); }, 30s));

    togglePopover(icon->geometry.center());
    menuQuits([&] { testing::click(display, icon->geometry.center(), 3); });
}

// The panel restarted while the program runs (a crash, a new configuration): the icon is embedded
// in the new tray as soon as it owns the tray selection.
TEST_F(Tint2EndToEndTest, ARestartedPanelTakesTheIconAgain) {
    prefix = "tint2-restart";
    startPanel("panel");
    startHalvorn();
    ASSERT_TRUE(waitUntil([&] { return embeddedIcon().has_value(); }, 30s)) << "the icon is embedded";

    hosts.back()->stop();
    ASSERT_TRUE(waitUntil([&] { return testing::selectionOwner(display, trayManagerSelection) == 0; }, 30s))
        << "the tray is gone";
    EXPECT_FALSE(halvorn->finished()) << "the program outlives its tray";

    startPanel("panel-again");
    expectItemBack([&] { return testing::selectionOwner(display, trayManagerSelection) != 0; },
                   [&] { return embeddedIcon().has_value(); });
    EXPECT_TRUE(painted(embeddedIcon()));
    save("panel", testing::screenshot(display).copy(panel()->geometry.adjusted(0, 0, 0, 40)));
}

}  // namespace
}  // namespace halvorn
