// What a taskbar and a dock read of our windows on a real desktop (Xvfb, openbox, tint2's tray):
// the console, the capsule and the popover each carry the program's icon and desktop entry name,
// and their WM_CLASS is the one the desktop entry promises, so the taskbar shows our icon and
// the desktop matches each window to its menu entry.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DesktopTest.h"
#include "json/SettingsDocument.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;
using testing::WindowInfo;
using testing::writeFile;

// One property of a window as raw bytes (its format's units, host order), empty when unset.
struct Property {
    int format = 0;
    std::string bytes;

    std::string text() const { return bytes; }
    std::vector<uint32_t> cardinals() const {
        std::vector<uint32_t> values(format == 32 ? bytes.size() / 4 : 0);
        if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
};

class Display {
public:
    explicit Display(const std::string& name) : c_(xcb_connect(name.c_str(), nullptr)) {}
    ~Display() { xcb_disconnect(c_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    Property read(uint32_t window, const char* name) const {
        Property property;
        if (xcb_connection_has_error(c_) != 0) return property;
        auto* atom =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t id = atom != nullptr ? atom->atom : XCB_NONE;
        std::free(atom);
        if (id == XCB_NONE) return property;
        // Up to 4 MiB: a window icon of several sizes is a few hundred kilobytes.
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, id, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024 * 1024), nullptr);
        if (reply != nullptr && reply->type != XCB_NONE) {
            property.format = reply->format;
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
            property.bytes.assign(data, data + xcb_get_property_value_length(reply));  // in bytes
        }
        std::free(reply);
        return property;
    }

private:
    xcb_connection_t* c_;
};

// The value of `key` in the desktop entry's main group.
std::string desktopEntryValue(const std::string& key) {
    std::ifstream entry(HALVORN_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(entry, line)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

class WindowIdentityEndToEndTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        prefix = "identity";
        DesktopTest::SetUp();
    }

    std::optional<WindowInfo> ours(const std::function<bool(const WindowInfo&)>& matches) const {
        return findWindow([&](const WindowInfo& w) { return w.viewable && isOurs(w) && matches(w); });
    }
};

TEST_F(WindowIdentityEndToEndTest, EveryWindowCarriesTheIconAndTheDesktopEntry) {
    writeFile(home / ".config/tint2/tint2rc", testing::tint2TrayPanel("bottom"));
    startHost({"/usr/bin/tint2", "-c", (home / ".config/tint2/tint2rc").string()}, "tint2");
    const auto isPanel = [](const WindowInfo& w) {
        return w.viewable && w.windowClass.compare("tint2", Qt::CaseInsensitive) == 0;
    };
    ASSERT_TRUE(waitUntil([&] { return findWindow(isPanel).has_value(); }, 30s)) << "tint2 maps its panel";
    const WindowInfo panel = *findWindow(isPanel);

    QuotaSettings settings;
    settings.showFloatingHUD = true;
    writeFile(home / ".config/halvorn/defaults.json",
              nlohmann::json{{std::string(settingsDefaultsKey), encodeSettingsDocument(settings)}}.dump());
    startHalvorn({HALVORN_EXECUTABLE}, programEnvironment());

    const auto console = [&] { return ours([](const WindowInfo& w) { return w.name == "Halvorn 控制台"; }); };
    const auto capsule = [&] {
        return ours([](const WindowInfo& w) { return w.name == "Halvorn" && w.geometry.height() == 54; });
    };
    const auto trayIcon = [&] {
        return ours([&](const WindowInfo& w) {
            return !w.topLevel && panel.geometry.contains(w.geometry.center()) && w.geometry.width() > 4;
        });
    };
    const auto popover = [&] {
        return ours([](const WindowInfo& w) { return w.topLevel && w.geometry.size() == QSize(352, 488); });
    };
    const bool shown = waitUntil([&] { return console() && capsule() && trayIcon(); }, 30s);
    if (!shown) {
        save("not-shown", testing::screenshot(display));
        for (const WindowInfo& w : windows()) {
            if (isOurs(w) && w.viewable) {
                std::fprintf(stderr, "ours: %s %dx%d top=%d\n", qPrintable(w.name), w.geometry.width(),
                             w.geometry.height(), w.topLevel);
            }
        }
    }
    ASSERT_TRUE(shown) << "console " << console().has_value() << ", capsule " << capsule().has_value() << ", item "
                       << trayIcon().has_value();
    testing::click(display, trayIcon()->geometry.center(), 1);
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }, 30s)) << "a click opens the popover";
    save("screen", testing::screenshot(display));

    const std::string startupClass = desktopEntryValue("StartupWMClass");
    ASSERT_FALSE(startupClass.empty());
    const std::string entryName = std::filesystem::path(HALVORN_DESKTOP_ENTRY).stem().string();
    const Display x(display);
    for (const auto& [what, window] :
         {std::pair{"console", *console()}, std::pair{"capsule", *capsule()}, std::pair{"popover", *popover()}}) {
        SCOPED_TRACE(what);
        // WM_CLASS is "instance\0class\0"; GNOME and the XFCE taskbar match the class.
        const std::string wmClass = x.read(window.id, "WM_CLASS").text();
        const auto split = wmClass.find('\0');
        ASSERT_NE(split, std::string::npos) << wmClass;
        EXPECT_EQ(wmClass.substr(split + 1, wmClass.find('\0', split + 1) - split - 1), startupClass);
        EXPECT_EQ(x.read(window.id, "_KDE_NET_WM_DESKTOP_FILE").text(), entryName);
        EXPECT_EQ(x.read(window.id, "_GTK_APPLICATION_ID").text(), entryName);

        // _NET_WM_ICON: width, height, then that many ARGB pixels, for each size; the icon is
        // opaque somewhere.
        const std::vector<uint32_t> icon = x.read(window.id, "_NET_WM_ICON").cardinals();
        ASSERT_GE(icon.size(), 2u) << "no _NET_WM_ICON";
        size_t at = 0;
        int sizes = 0;
        bool opaque = false;
        while (at + 2 <= icon.size()) {
            const size_t width = icon[at], height = icon[at + 1];
            ASSERT_TRUE(width > 0 && height > 0 && at + 2 + width * height <= icon.size());
            for (size_t p = at + 2; p < at + 2 + width * height; ++p) opaque = opaque || (icon[p] >> 24) == 0xff;
            at += 2 + width * height;
            ++sizes;
        }
        EXPECT_EQ(at, icon.size());
        EXPECT_GE(sizes, 1);
        EXPECT_TRUE(opaque);
    }
}

}  // namespace
}  // namespace halvorn
