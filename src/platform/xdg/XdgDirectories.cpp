#include "XdgDirectories.h"

#include <cstdlib>

#include "posix/HomeDirectory.h"

namespace halvorn::xdg {

namespace {

std::filesystem::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') return {};
    return value;
}

}  // namespace

std::filesystem::path configHome() {
    if (auto dir = absoluteFromEnvironment("XDG_CONFIG_HOME"); !dir.empty()) return dir;
    return homeDirectory() / ".config";
}

std::filesystem::path dataHome() {
    if (auto dir = absoluteFromEnvironment("XDG_DATA_HOME"); !dir.empty()) return dir;
    return homeDirectory() / ".local" / "share";
}

}  // namespace halvorn::xdg
