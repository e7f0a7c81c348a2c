#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

// What the end-to-end tests need of a desktop: the program run as a user starts it, the
// windows on the X server, clicks and keys, and screenshots.
namespace halvorn::testing {

struct WindowInfo {
    uint32_t id = 0;
    uint32_t parent = 0;
    QRect geometry;  // in root coordinates
    bool viewable = false;
    bool overrideRedirect = false;
    bool topLevel = false;  // a child of the root window
    QString name;
    QString windowClass;  // the class part of WM_CLASS
    uint32_t pid = 0;
};

// What a program the user starts on the test desktop sees: its own home (with the XDG folders
// inside) and runtime folder, the test's display and session bus, no accessibility bridge,
// settings kept in memory, a UTF-8 locale.
std::map<std::string, std::string> userEnvironment(const std::filesystem::path& home,
                                                   const std::filesystem::path& runtime, const std::string& display,
                                                   const std::string& busAddress);
// A tint2 configuration of one dark panel, 30 pixels high across the screen's `edge` ("top" or
// "bottom"), that holds only the system tray with 22-pixel icons.
std::string tint2TrayPanel(std::string_view edge);
// Makes `path` a folder only its owner may enter, as a runtime folder must be.
void makePrivateFolder(const std::filesystem::path& path);
// Writes `text` to `path`, making the folders on the way.
void writeFile(const std::filesystem::path& path, const std::string& text);
// The whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Every window on the display, parents before children.
std::vector<WindowInfo> listWindows(const std::string& display);
QImage screenshot(const std::string& display);
// The window the window manager says is active (_NET_ACTIVE_WINDOW), 0 for none.
uint32_t activeWindow(const std::string& display);
// The window that owns the X selection `selection` (as "_NET_SYSTEM_TRAY_S0"), 0 for none.
uint32_t selectionOwner(const std::string& display, const std::string& selection);
// Runs xdotool with `arguments` on `display`; true when it succeeded.
bool xdotool(const std::string& display, const std::vector<std::string>& arguments);
void click(const std::string& display, QPoint at, int button);

// The bounding box of the pixels in `area` that differ between two screenshots.
QRect changedArea(const QImage& before, const QImage& after, QRect area);
// How many colours `area` holds: a painted window has many, an unpainted one few.
int colourCount(const QImage& image, QRect area);

}  // namespace halvorn::testing
