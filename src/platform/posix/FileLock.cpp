/*
 * Tests for another process's exclusive flock by trying, without waiting, to take a shared one.
 */
#include "posix/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "posix/FileDescriptor.h"

namespace halvorn {

bool isFileLocked(const std::filesystem::path& path) {
    // O_NOFOLLOW makes a link at the path fail to open, so it counts as not held.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return false;  // closing the descriptor lets it go
    // Only EWOULDBLOCK means held; any other flock failure counts as not held.
    return errno == EWOULDBLOCK;
}

}  // namespace halvorn
