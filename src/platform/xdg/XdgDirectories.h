#pragma once

#include <filesystem>

// The user's base directories as the XDG conventions define them. A variable that is unset,
// empty or not an absolute path is ignored, as the conventions require.
namespace halvorn::xdg {

std::filesystem::path configHome();  // $XDG_CONFIG_HOME, else ~/.config
std::filesystem::path dataHome();    // $XDG_DATA_HOME, else ~/.local/share
// $XDG_RUNTIME_DIR when it is a folder of this user's closed to others; else a folder of our own in the temporary
// directory, made with mode 0700 and used only while it belongs to this user and nobody else may write in it. Empty
// when there is no such place.
std::filesystem::path runtimeDirectory();

}  // namespace halvorn::xdg
