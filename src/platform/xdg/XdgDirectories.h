#pragma once

#include <filesystem>

// The user's base directories as the XDG conventions define them. A variable that is unset,
// empty or not an absolute path is ignored, as the conventions require.
namespace halvorn::xdg {

std::filesystem::path configHome();  // $XDG_CONFIG_HOME, else ~/.config
std::filesystem::path dataHome();    // $XDG_DATA_HOME, else ~/.local/share

}  // namespace halvorn::xdg
