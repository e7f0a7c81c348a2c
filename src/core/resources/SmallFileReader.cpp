#include "SmallFileReader.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace halvorn {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> readSmallFile(const std::filesystem::path& path, size_t limit) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    std::string text(limit, '\0');
    size_t filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(file.get(), text.data() + filled, limit - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    return text;
}

}  // namespace halvorn
