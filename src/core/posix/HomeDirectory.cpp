/*
 * Finds the home folder: an absolute $HOME, else the password database entry for the real user id,
 * else the root.
 */
#include "posix/HomeDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace halvorn {

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // A size of -1 means there is no set limit, so 16384 bytes is used instead.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace halvorn
