#include "posix/StateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "posix/FileIo.h"
#include "posix/PrivateDirectory.h"

namespace halvorn {

namespace {

std::string temporaryName(const std::string& fileName) {
    // Unique within the process by the counter, across processes by the pid; the random part
    // keeps a name left by a crashed run with the same pid from blocking the create.
    static std::atomic<uint64_t> counter{0};
    thread_local std::minstd_rand random{std::random_device{}()};
    return "." + fileName + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
           std::to_string(random());
}

}  // namespace

StateFile::StateFile(std::filesystem::path directory, std::string fileName)
    : directory_(std::move(directory)), fileName_(std::move(fileName)) {}

bool StateFile::write(std::string_view bytes) const {
    const FileDescriptor dir = openPrivateDirectory(directory_, true);
    if (!dir) return false;
    const std::string temporary = temporaryName(fileName_);
    FileDescriptor fd(
        ::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return false;
    const bool written = writeAll(fd.get(), bytes) && fd.close();
    // rename never follows a link at the target's name: it replaces the link itself.
    if (written && ::renameat(dir.get(), temporary.c_str(), dir.get(), fileName_.c_str()) == 0) return true;
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return false;
}

bool StateFile::remove() const {
    const FileDescriptor dir = openPrivateDirectory(directory_, false);
    if (!dir) return false;
    return ::unlinkat(dir.get(), fileName_.c_str(), 0) == 0 || errno == ENOENT;
}

std::optional<std::string> StateFile::read(size_t maxBytes) const {
    const FileDescriptor dir = openPrivateDirectory(directory_, false);
    if (!dir) return std::nullopt;
    // O_NONBLOCK: a FIFO planted at the name must not hang the reader.
    FileDescriptor fd(::openat(dir.get(), fileName_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > maxBytes) {
        return std::nullopt;
    }
    std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t filled = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), content.data() + filled, content.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += static_cast<size_t>(n);
        if (filled == content.size()) return std::nullopt;  // grew past its size: not ours to trust
    }
    content.resize(filled);
    return content;
}

}  // namespace halvorn
