#pragma once

#include <filesystem>

namespace halvorn {

// The user's home: $HOME when it is an absolute path, else the password database's entry for
// this user (a service or a stripped environment has no $HOME), else "/". A relative $HOME would
// make every path depend on the working folder, so it is ignored.
std::filesystem::path homeDirectory();

}  // namespace halvorn
