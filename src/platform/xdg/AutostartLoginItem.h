#pragma once

#include <filesystem>

#include "LoginItemService.h"

namespace halvorn {

// The XDG autostart entry ~/.config/autostart/halvorn.desktop. Enabled means the entry exists
// and is not hidden.
class AutostartLoginItem final : public LoginItemService {
public:
    // `entry` is the .desktop file; `executable` the program the entry starts.
    AutostartLoginItem(std::filesystem::path entry, std::filesystem::path executable);

    static std::filesystem::path defaultEntry();

    bool registerItem() override;
    bool unregisterItem() override;
    bool isEnabled() const override;

private:
    std::filesystem::path entry_;
    std::filesystem::path executable_;
};

}  // namespace halvorn
