#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QImage>

namespace halvorn {

// One running desktop application as the platform describes it. Strings are UTF-8.
struct RunningApplication {
    int32_t processIdentifier = 0;
    // An ordinary desktop application (one with a taskbar entry), as opposed to a panel, dock or
    // background helper.
    bool isRegular = true;
    std::optional<std::string> bundleIdentifier;  // desktop file id, else the window class
    std::optional<std::string> localizedName;     // desktop entry name, else the window class
    QImage icon;                                  // null when the application has none
    std::optional<std::string> bundlePath;        // the desktop file
};

}  // namespace halvorn
