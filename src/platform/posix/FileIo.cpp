#include "posix/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halvorn {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

BoundedRead readRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& out) {
    out.clear();
    BoundedRead result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.outcome = errno == ENOENT || errno == ENOTDIR ? BoundedReadOutcome::missing : BoundedReadOutcome::failed;
        if (result.outcome == BoundedReadOutcome::failed && ::lstat(path.c_str(), &info) == 0) {
            result.identity = FileIdentity{info.st_dev, info.st_ino};  // a dangling or looping link
        }
        return result;
    }
    result.identity = FileIdentity{info.st_dev, info.st_ino};
    if (!S_ISREG(info.st_mode)) {
        result.outcome = BoundedReadOutcome::notRegular;
        return result;
    }
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
        result.outcome = BoundedReadOutcome::tooLarge;
        return result;
    }
    // Replaced by something else since the stat: the non-blocking open and the second look below
    // still keep a FIFO from blocking and from being read.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) return result;
    if (::fstat(fd.get(), &info) != 0) return result;
    result.identity = FileIdentity{info.st_dev, info.st_ino};
    if (!S_ISREG(info.st_mode)) {
        result.outcome = BoundedReadOutcome::notRegular;
        return result;
    }
    try {
        out.reserve(static_cast<size_t>(info.st_size));
    } catch (...) {
        return result;
    }
    // Read on past the size seen, up to one byte beyond the bound: the file may have grown.
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return result;
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            out.clear();
            result.outcome = BoundedReadOutcome::tooLarge;
            return result;
        }
        try {
            out.append(buffer, static_cast<size_t>(n));
        } catch (...) {
            out.clear();
            return result;
        }
    }
    result.outcome = BoundedReadOutcome::read;
    return result;
}

}  // namespace halvorn
