#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "X11DesktopTest.h"
#include "x11/TrayPanelShade.h"

namespace halvorn {
namespace {

// A bar of one colour on the suite's X server, and a tray selection owner that may set colours:
// what an XEmbed tray shows its icons.
class TrayPanelShadeTest : public testing::X11DesktopTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(X11DesktopTest::SetUp());
        connection_ = xcb_connect(nullptr, &screenNumber_);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber_; ++i) xcb_screen_next(&screens);
        screen_ = screens.data;
    }

    void TearDown() override {
        if (connection_ != nullptr) xcb_disconnect(connection_);
    }

    // A bar the window manager leaves alone, painted in `rgb`, at `area`.
    xcb_window_t bar(QRect area, uint32_t rgb) {
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t values[] = {rgb, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, static_cast<int16_t>(area.x()),
                          static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                          static_cast<uint16_t>(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window);
        settle();
        return window;
    }

    // Owns the tray selection with `foreground` as the normal colour (16 bits a channel).
    void trayWithForeground(uint16_t red, uint16_t green, uint16_t blue) {
        const xcb_window_t owner = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner, screen_->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        const uint32_t colours[12] = {red, green, blue, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, owner, atom("_NET_SYSTEM_TRAY_COLORS"),
                            XCB_ATOM_CARDINAL, 32, 12, colours);
        xcb_set_selection_owner(connection_, owner, atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber_)),
                                XCB_CURRENT_TIME);
        settle();
    }

    xcb_atom_t atom(const std::string& name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_,
                                  xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    // A round trip: the server has done all asked of it, the painting of the background included.
    void settle() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    xcb_screen_t* screen_ = nullptr;
};

TEST_F(TrayPanelShadeTest, ReadsTheBarAroundTheIconUnlessTheTraySetsItsColours) {
    const QRect icon(210, 104, 22, 22);
    EXPECT_EQ(x11::trayPanelShade(QRect()), PanelShade::unknown) << "an icon not yet placed";

    const xcb_window_t dark = bar(QRect(200, 100, 300, 30), 0x2b303b);
    EXPECT_EQ(x11::trayPanelShade(icon), PanelShade::dark) << "tint2's bar";
    xcb_destroy_window(connection_, dark);
    const xcb_window_t light = bar(QRect(200, 100, 300, 30), 0xf6f5f4);
    EXPECT_EQ(x11::trayPanelShade(icon), PanelShade::light) << "the XFCE panel's";

    // The tray's word wins over its pixels: a light foreground is meant for a dark bar.
    trayWithForeground(0xffff, 0xffff, 0xffff);
    EXPECT_EQ(x11::trayPanelShade(icon), PanelShade::dark);
    trayWithForeground(0x1e00, 0x1e00, 0x1e00);
    EXPECT_EQ(x11::trayPanelShade(icon), PanelShade::light);
    xcb_destroy_window(connection_, light);
}

TEST(TrayPanelShade, ShadeOfColours) {
    const struct {
        QColor colour;
        PanelShade background;  // of a bar of that colour
    } cases[] = {
        {QColor(0x2b, 0x30, 0x3b), PanelShade::dark},  {QColor(0x1e, 0x1e, 0x2e), PanelShade::dark},
        {QColor(0, 0, 0), PanelShade::dark},           {QColor(0xf6, 0xf5, 0xf4), PanelShade::light},
        {QColor(0x80, 0x80, 0x80), PanelShade::light}, {QColor(0x70, 0x70, 0x70), PanelShade::dark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(x11::shadeOfBackground(c.colour), c.background) << c.colour.name().toStdString();
        EXPECT_NE(x11::shadeBehindForeground(c.colour), c.background) << c.colour.name().toStdString();
    }
}

}  // namespace
}  // namespace halvorn
