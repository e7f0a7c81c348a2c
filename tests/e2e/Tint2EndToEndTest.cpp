#include "TrayEndToEndTest.h"

namespace halvorn {
namespace {

// tint2 is an XEmbed tray and runs no StatusNotifierWatcher: the fallback icon is embedded.
class Tint2EndToEndTest : public TrayEndToEndTest {};

TEST_F(Tint2EndToEndTest, ShowsTheFallbackIcon) {
    prefix = "tint2";
    writeFile(home / ".config/tint2/tint2rc", testing::tint2TrayPanel("top"));

    startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, "panel");
    const auto isPanel = [](const WindowInfo& w) { return w.windowClass.compare("tint2", Qt::CaseInsensitive) == 0; };
    ASSERT_TRUE(waitUntil([&] { return viewable(isPanel).has_value(); }, 30s)) << "tint2 maps its panel";
    const WindowInfo panel = *viewable(isPanel);

    startHalvorn();
    // The icon window is ours and lives inside the panel, not on the root window.
    std::optional<WindowInfo> icon;
    const bool embedded = waitUntil(
        [&] {
            const auto all = windows();
            for (const auto& w : all) {
                if (!isOurs(w) || w.topLevel || !w.viewable) continue;
                if (panel.geometry.contains(w.geometry.center()) && w.geometry.width() > 4) {
                    icon = w;
                    return true;
                }
            }
            return false;
        },
        30s);
    ASSERT_TRUE(embedded) << "the item is embedded in tint2's tray";
    EXPECT_FALSE(testing::serviceOwned(*observer, testing::watcherService)) << "XEmbed only";
    EXPECT_TRUE(painted(icon));
    // A dark bar that sets no tray colours: the icon reads the bar's pixels around it.
    expectLegibleOnBar([&] { return testing::screenshot(display); }, panel.geometry, icon->geometry);
    save("panel", testing::screenshot(display).copy(panel.geometry.adjusted(0, 0, 0, 40)));

    // A square cell shows no figures: the tooltip carries them, as `--status` words them.
    testing::xdotool(display, {"mousemove", std::to_string(icon->geometry.center().x()),
                               std::to_string(icon->geometry.center().y())});
    const auto tip = [&] {
        return viewable([&](const WindowInfo& w) {
            return w.topLevel && isOurs(w) && w.overrideRedirect && w.geometry.top() >= panel.geometry.bottom();
        });
    };
    ASSERT_TRUE(waitUntil([&] { return tip().has_value(); }, 30s)) << "hovering shows the tooltip";
    EXPECT_TRUE(painted(tip()));
    EXPECT_GE(tip()->geometry.height(), 3 * 12) << "lines: the hint, the figures, the time to the limit";
    save("tooltip", testing::screenshot(display).copy(panel.geometry.united(tip()->geometry).adjusted(0, 0, 0, 8)));
    testing::xdotool(display, {"mousemove", "1000", "740"});
    EXPECT_TRUE(waitUntil([&] { return !tip(); }, 30s));

    togglePopover(icon->geometry.center());
    menuQuits([&] { testing::click(display, icon->geometry.center(), 3); });
}

}  // namespace
}  // namespace halvorn
