#include "XdgDirectories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

std::filesystem::path runtimeDirectory() {
    if (auto dir = absoluteFromEnvironment("XDG_RUNTIME_DIR"); !dir.empty()) return dir;
    // A shared temporary folder: another user could have made the name first, so it is trusted
    // only when it is ours and closed to others.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("halvorn-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        return {};
    }
    return dir;
}

}  // namespace halvorn::xdg
