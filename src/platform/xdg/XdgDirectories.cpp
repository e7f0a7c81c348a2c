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

bool isPrivateFolder(const std::filesystem::path& dir) {
    struct stat info {};
    return ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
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
    // The variable is trusted only when it names a folder of ours that nobody else can enter, as
    // the conventions promise: sockets, locks and the state file go there.
    if (auto dir = absoluteFromEnvironment("XDG_RUNTIME_DIR"); !dir.empty() && isPrivateFolder(dir)) return dir;
    // A shared temporary folder: another user could have made the name first, so it is trusted
    // only when it is ours and closed to others.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("halvorn-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    return isPrivateFolder(dir) ? dir : std::filesystem::path{};
}

}  // namespace halvorn::xdg
