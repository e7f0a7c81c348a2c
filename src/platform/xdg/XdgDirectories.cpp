#include "XdgDirectories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace halvorn::xdg {

namespace {

std::filesystem::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') return {};
    return value;
}

}  // namespace

std::filesystem::path homeDirectory() {
    if (auto home = absoluteFromEnvironment("HOME"); !home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return "/";
}

std::filesystem::path configHome() {
    if (auto dir = absoluteFromEnvironment("XDG_CONFIG_HOME"); !dir.empty()) return dir;
    return homeDirectory() / ".config";
}

std::filesystem::path dataHome() {
    if (auto dir = absoluteFromEnvironment("XDG_DATA_HOME"); !dir.empty()) return dir;
    return homeDirectory() / ".local" / "share";
}

}  // namespace halvorn::xdg
