#pragma once

#include <vector>

#include "DesktopNotifier.h"

namespace halvorn {

// Keeps what was shown; `click()` is the user clicking the last one.
class FakeDesktopNotifier final : public DesktopNotifier {
public:
    void show(const DesktopNotification& notification) override { shown.push_back(notification); }
    void click() { emit clicked(); }

    std::vector<DesktopNotification> shown;
};

}  // namespace halvorn
