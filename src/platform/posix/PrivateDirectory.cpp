/*
 * Opens the folder without following a link, then checks the open descriptor itself, so the folder
 * checked is the one later used.
 */
#include "posix/PrivateDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorn {

FileDescriptor openPrivateDirectory(const std::filesystem::path& path, bool create) {
    if (path.empty()) return {};
    if (create) ::mkdir(path.c_str(), 0700);  // EEXIST is fine: what is there is checked below
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return {};
    struct stat info {};
    // Any group or other permission bit rejects the folder: mode 0750 fails, 0700 passes.
    if (::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        return {};
    }
    return fd;
}

}  // namespace halvorn
