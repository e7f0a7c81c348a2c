#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QImage>

namespace halvorn {

// One running desktop application, identified by its process id.
struct RunningAppItem {
    int32_t id = 0;
    std::optional<std::string> bundleID;
    std::string name = "App";
    QImage icon;
    bool isActive = false;  // it was frontmost when the list was built

    bool operator==(const RunningAppItem&) const = default;
};

}  // namespace halvorn
